/*
 * Runs the real configuration dialog against a model of the device, without waiting on real time.
 * The fixture gives the dialog its link, step timer, message boxes and port list; tests then set
 * the model's cells, pick a port and advance step by step until a condition holds. Message boxes
 * are real Qt boxes that leave the test running, so a test can go on stepping while one is open.
 * Tests that press the write button first call ConnectAndShowSettings(), which brings the dialog
 * to the settings panel.
 */
#include "linkset/ui/config_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

#include "linkset/flow/messages.h"
#include "linkset/flow/settings_cells.h"
#include "linkset/ui/message_boxes.h"
#include "tests/linkset/support/model_link.h"

namespace linkset {
namespace {

using namespace std::chrono_literals;

// One request as the dialog made it, before Qt alters anything: an empty caption is kept here as
// "", while the box on screen gets a blank title.
struct Shown {
    QString text;
    QString caption;
    MessageIcon icon;
};

// The program's own message boxes, with what they were asked to show kept for the test.
class RecordingBoxes : public MessageBoxes {
public:
    void Show(const QString& text, const QString& caption, MessageIcon icon,
              std::function<void()> answered) override {
        // Recorded before the real box opens, so the entry is already there for whatever the box
        // sets off.
        shown.push_back({text, caption, icon});
        real.Show(text, caption, icon, std::move(answered));
    }
    std::vector<Shown> shown;
    QtMessageBoxes real;
};

// The dialog on the loader model: both timers are fired by the test and the line's bytes pumped
// between them, so a whole connection takes milliseconds.
class ConfigDialogTest : public ::testing::Test {
protected:
    // Position of "/dev/pts/7" in the list that SetUp() builds: COM1 to COM8 take 0 to 7. Adding a
    // port before it means changing this number.
    static constexpr int kLoaderIndex = 8;

    void SetUp() override {
        std::vector<PortEntry> ports;
        for (int i = 0; i < 8; ++i) {
            ports.push_back({"COM" + std::to_string(i + 1), "/dev/ttyS" + std::to_string(i)});
        }
        ports.push_back({"/dev/pts/7", "/dev/pts/7"});
        // This path belongs to COM3, index 2: the names count from 1, the paths from 0.
        link.unavailablePath = "/dev/ttyS2";
        dialog = std::make_unique<ConfigDialog>(
            ConfigDialog::Seams{link, link, stepTicks, boxes, ports});
        // Possible only now, because the dialog needs the boxes to be built. As children of the
        // dialog, the boxes can be found by OpenBoxes().
        boxes.real.SetParent(dialog.get());
        dialog->show();
        SetCells(5, 1, 7);
    }

    template <typename T>
    T* Find(const char* name) const {
        // Gives null when no child has this type and object name, so renaming a widget in the
        // dialog must be matched in these tests.
        return dialog->findChild<T*>(name);
    }
    QWidget* PortPanel() const { return Find<QWidget>("portPanel"); }
    QWidget* SettingsPanel() const { return Find<QWidget>("settingsPanel"); }
    int Progress() const { return Find<QProgressBar>("progress")->value(); }
    QList<QMessageBox*> OpenBoxes() const {
        QList<QMessageBox*> open;
        // A closed box may still be a child of the dialog, so only visible ones count.
        for (QMessageBox* box : dialog->findChildren<QMessageBox*>()) {
            if (box->isVisible()) {
                open << box;
            }
        }
        return open;
    }
    void AnswerBoxes() {
        // The list is taken once, so a box opened by one of these answers stays open for the test
        // to see.
        for (QMessageBox* box : OpenBoxes()) {
            box->button(QMessageBox::Ok)->click();
        }
        QCoreApplication::processEvents();
    }

    void Choose(int index) {
        auto* list = Find<QComboBox>("portList");
        list->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the signal is
        // sent by hand.
        emit list->activated(index);
    }
    void SetCells(int speed, int mode, int address) {
        // Goes straight into the model and not over the line: the dialog learns of the values only
        // when it next reads them.
        link.model.SetCell(kSpeedCell, std::uint8_t(speed));
        link.model.SetCell(kFrameModeCell, std::uint8_t(mode));
        link.model.SetCell(kModbusAddressCell, std::uint8_t(address));
    }
    void StepFor(int steps) {
        for (int i = 0; i < steps; ++i) {
            link.TickAndStep([&] { stepTicks.Fire(); });
            QCoreApplication::processEvents();
            // Only changes are kept: readings of 0, 0, 20, 20, 40 are stored as 0, 20, 40.
            if (progress.empty() || progress.back() != Progress()) {
                progress.push_back(Progress());
            }
        }
    }
    template <typename Condition>
    bool StepUntil(Condition condition, int limit = 100) {
        // Tested before each step and once more after the last, so a condition that already holds
        // costs no step and one met on the final step still counts.
        for (int i = 0; i < limit && !condition(); ++i) {
            StepFor(1);
        }
        return condition();
    }
    bool ConnectAndShowSettings() {
        // Starts the history afresh, so that it covers this connection alone.
        progress = {Progress()};
        Choose(kLoaderIndex);
        link.model.SwitchOn();
        const bool shown = StepUntil([&] { return SettingsPanel()->isVisible(); });
        // The ping that follows the reads; a click before it ends would be ignored.
        StepFor(2);
        return shown;
    }
    std::size_t ReadCommandsSince(std::size_t from) const {
        // Counts the 'I' bytes from offset `from` to the end; callers note link.sent.size() before
        // the steps they want to watch.
        return static_cast<std::size_t>(
            std::count(link.sent.begin() + static_cast<long>(from), link.sent.end(), 'I'));
    }

    // The dialog works with these three, so they are declared before it: members are destroyed in
    // reverse order, and the dialog goes first.
    testing::ModelLink link;
    ManualTickSource stepTicks;
    RecordingBoxes boxes;
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<int> progress;
};

TEST_F(ConfigDialogTest, ShowsTheWindowAndTheSettingsReadFromTheRecorder) {
    EXPECT_EQ(dialog->windowTitle(), "Linkset");
    const auto* heading = Find<QLabel>("heading");
    EXPECT_EQ(heading->text(),
              QString::fromUtf8("Настройка параметров СОМ-порта\nи адреса ModBus\nприбора ВМ7.14"));
    // Integer arithmetic: a dialog weight of 400 makes the heading 560.
    EXPECT_EQ(heading->font().weight(), dialog->font().weight() * 14 / 10);
    EXPECT_EQ(stepTicks.Period(), 100ms);
    EXPECT_FALSE(PortPanel()->isVisible()) << "both panels wait for the first step";
    EXPECT_FALSE(SettingsPanel()->isVisible());
    // Taken while both panels are hidden, to be compared once the settings panel has replaced the
    // port panel.
    const QSize size = dialog->size();
    stepTicks.Fire();
    EXPECT_TRUE(PortPanel()->isVisible());

    auto* list = Find<QComboBox>("portList");
    ASSERT_GE(list->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list->itemText(i), QString("COM%1").arg(i + 1));
    }

    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_FALSE(PortPanel()->isVisible());
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    // The cells from SetUp() are 5, 1 and 7: the first two select list entries, and the address is
    // padded to three digits.
    EXPECT_EQ(Find<QComboBox>("speedList")->currentText(), "19200");
    EXPECT_EQ(Find<QComboBox>("frameModeList")->currentText(), QString::fromUtf8("проверка чет"));
    EXPECT_EQ(Find<QLineEdit>("addressEdit")->text(), "007");
    EXPECT_EQ(dialog->size(), size) << "the panels swap in one place";
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ConfigDialogTest, ReadsBackWhileDataWrittenIsStillOpen) {
    ASSERT_TRUE(ConnectAndShowSettings());
    // Both indexes differ from the 5 and 1 read at the start, so the cells checked below can hold
    // them only through a write.
    Find<QComboBox>("speedList")->setCurrentIndex(10);
    Find<QComboBox>("frameModeList")->setCurrentIndex(3);
    auto* address = Find<QLineEdit>("addressEdit");
    address->setText("42");
    Find<QPushButton>("writeButton")->click();
    ASSERT_TRUE(StepUntil([&] { return !OpenBoxes().isEmpty(); }));
    QMessageBox* box = OpenBoxes().front();
    EXPECT_EQ(box->text(), QString::fromUtf8("Данные записаны"));
    EXPECT_EQ(box->windowTitle(), "Linkset");
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(link.model.Cell(kSpeedCell), 10);
    EXPECT_EQ(link.model.Cell(kFrameModeCell), 3);
    EXPECT_EQ(link.model.Cell(kModbusAddressCell), 42);

    // The step timer goes on while the box is open: the three cells are read back.
    const std::size_t sentBefore = link.sent.size();
    EXPECT_TRUE(StepUntil([&] { return ReadCommandsSince(sentBefore) == 3; }));
    EXPECT_TRUE(box->isVisible()) << "nobody has answered the box";
    // The read-back leaves the panel as the operator typed it.
    StepFor(5);
    // Had the read-back refilled the field, it would show "042", since addresses read from the
    // device are padded.
    EXPECT_EQ(address->text(), "42");
    AnswerBoxes();
    EXPECT_TRUE(OpenBoxes().isEmpty());
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ConfigDialogTest, RefusesBadAddressesWithAStopMessageAndWritesNothing) {
    ASSERT_TRUE(ConnectAndShowSettings());
    // A changed speed makes a wrongly started write visible: cell 5 would turn into 0.
    Find<QComboBox>("speedList")->setCurrentIndex(0);
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"000", "Адрес не может быть 0"},
                 {"", "Адрес не может быть 0"},
                 {"256", "Max адрес = 255"},
                 {"999", "Max адрес = 255"}};
    // Covers zero, an empty field that counts as zero, the first value above 255 and the largest
    // three-digit number.
    for (const auto& c : cases) {
        Find<QLineEdit>("addressEdit")->setText(c.text);
        Find<QPushButton>("writeButton")->click();
        // No step is fired between the click and this check: the refusal comes from the click
        // itself.
        const auto open = OpenBoxes();
        ASSERT_EQ(open.size(), 1) << c.text;
        EXPECT_EQ(open[0]->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(open[0]->icon(), QMessageBox::Critical);
        // Qt puts the program's name in place of an empty title: the caption is blank instead.
        EXPECT_FALSE(open[0]->windowTitle().isEmpty());
        EXPECT_TRUE(open[0]->windowTitle().trimmed().isEmpty());
        EXPECT_EQ(boxes.shown.back().caption, "");
        AnswerBoxes();
    }
    // Gives a write that had been queued despite the message time to reach the model before the
    // cells are checked.
    StepFor(30);
    EXPECT_EQ(link.model.Cell(kSpeedCell), 5);
    EXPECT_EQ(link.model.Cell(kModbusAddressCell), 7);
}

// The speed list has no entry for 11, so its index is -1, and -1 stored in an unsigned byte is
// 255.
TEST_F(ConfigDialogTest, UnknownSpeedShowsNoSelectionAndWrites255) {
    SetCells(11, 0, 3);
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_EQ(Find<QComboBox>("speedList")->currentIndex(), -1);
    Find<QPushButton>("writeButton")->click();
    ASSERT_TRUE(StepUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(link.model.Cell(kSpeedCell), 255);
}

TEST_F(ConfigDialogTest, OtherModelsGetOneMessageAtATimeAndNoSettings) {
    link.model.SetIdentity({{'2', '4', '0', '0'}, 504});
    Choose(kLoaderIndex);
    link.model.SwitchOn();
    ASSERT_TRUE(StepUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Подключенный прибор не ВМ7.14"));
    EXPECT_EQ(boxes.shown[0].caption, "Linkset");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::None);
    // The box is left unanswered during these steps, so a message repeated on each step would pile
    // up here.
    StepFor(5);
    EXPECT_EQ(OpenBoxes().size(), 1) << "one box while the steps go on";
    AnswerBoxes();
    StepFor(1);
    EXPECT_EQ(boxes.shown.size(), 2u) << "it comes back while the device is connected";
    EXPECT_FALSE(SettingsPanel()->isVisible());
}

TEST_F(ConfigDialogTest, UnavailablePortIsReported) {
    stepTicks.Fire();
    Choose(2);
    // Choosing the port is enough to raise the message; no step runs in between.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The operator sees the list name COM3, not the path /dev/ttyS2.
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Порт  COM3  недоступен"));
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(PortPanel()->isVisible());
    EXPECT_EQ(Progress(), 0);
}

TEST_F(ConfigDialogTest, PowerCycleBringsBackThePortPanelThenTheNewValues) {
    ASSERT_TRUE(ConnectAndShowSettings());
    Find<QLineEdit>("addressEdit")->setText("7");
    link.model.SwitchOff();
    link.DropInFlight();
    // The loss must be noticed within 10 steps, which is one second at the 100 ms period.
    ASSERT_TRUE(StepUntil([&] { return PortPanel()->isVisible(); }, 10));
    EXPECT_EQ(Progress(), 0);
    // Changed while the device is off, so 28800 and "009" can appear only if the dialog reads the
    // cells again after power returns.
    SetCells(6, 2, 9);
    link.model.SwitchOn();
    ASSERT_TRUE(StepUntil([&] { return SettingsPanel()->isVisible(); }));
    EXPECT_EQ(Find<QComboBox>("speedList")->currentText(), "28800");
    EXPECT_EQ(Find<QLineEdit>("addressEdit")->text(), "009");
}

TEST_F(ConfigDialogTest, EnterAndEscapeNeitherWriteNorClose) {
    ASSERT_TRUE(ConnectAndShowSettings());
    auto* address = Find<QLineEdit>("addressEdit");
    // A zero address makes any write attempt raise a message at once, so an empty record at the
    // end shows that no key started one.
    address->setText("000");
    address->setFocus();
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClick(address, Qt::Key_Enter);
    QTest::keyClick(address, Qt::Key_Escape);
    auto* button = Find<QPushButton>("writeButton");
    // Return is tried on the focused button too, where a dialog would commonly treat it as a
    // click.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.shown.empty()) << "no write was attempted";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
}

}  // namespace
}  // namespace linkset
