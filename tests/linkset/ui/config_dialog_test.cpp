#include "linkset/ui/config_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <thread>

#include "emulators/loader/loader_line.h"
#include "linkset/flow/messages.h"
#include "linkset/flow/settings_cells.h"
#include "linkset/ui/message_boxes.h"
#include "tests/linkset/support/wait_until.h"

namespace linkset {
namespace {

using namespace std::chrono_literals;

struct Shown {
    QString text;
    QString caption;
    MessageIcon icon;
};

class AnsweringBoxes : public MessageBoxes {
public:
    void Show(const QString& text, const QString& caption, MessageIcon icon) override {
        shown.push_back({text, caption, icon});
    }
    std::vector<Shown> shown;
};

QApplication& Application() {
    static int argc = 1;
    static char name[] = "linkset-ui-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Never destroyed: tearing Qt down during static destruction crashes after the tests.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// The dialog on a pseudo-terminal with the loader emulator behind it. The two timers are fired
// by the test; only the bytes on the line take real (short) time.
class ConfigDialogTest : public ::testing::Test {
protected:
    static constexpr int kLineIndex = 8;

    void SetUp() override {
        Application();
        std::vector<PortEntry> ports;
        for (int i = 0; i < 8; ++i) {
            ports.push_back(
                {"COM" + std::to_string(i + 1), "/nonexistent/ttyS" + std::to_string(i)});
        }
        ports.push_back({line.DevicePath(), line.DevicePath()});
        dialog =
            std::make_unique<ConfigDialog>(ConfigDialog::Seams{linkTicks, stepTicks, boxes, ports});
        dialog->show();
        SetCells(5, 1, 7);
    }

    template <typename T>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(name);
    }
    QWidget* PortPanel() const { return Find<QWidget>("portPanel"); }
    QWidget* SettingsPanel() const { return Find<QWidget>("settingsPanel"); }
    int Progress() const { return Find<QProgressBar>("progress")->value(); }

    void Choose(int index) {
        auto* list = Find<QComboBox>("portList");
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void SetCells(int speed, int mode, int address) {
        line.SetCell(kSpeedCell, std::uint8_t(speed));
        line.SetCell(kFrameModeCell, std::uint8_t(mode));
        line.SetCell(kModbusAddressCell, std::uint8_t(address));
    }
    // One 100 ms step per round, with a moment for the line between. The link's 50 ms tick is
    // fired only while it polls, at its real period: faster, a second poll could go out before
    // the loader has answered the first; on a live line, a busy machine could pass for a
    // silent recorder. Silence is fired on purpose where a test needs it.
    template <typename Condition>
    bool RunUntil(Condition condition, std::chrono::seconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto now = std::chrono::steady_clock::now();
            if (Progress() == 0 && now - lastPoll >= 50ms) {
                lastPoll = now;
                linkTicks.Fire();
            }
            std::this_thread::sleep_for(1ms);
            stepTicks.Fire();
            QCoreApplication::processEvents();
            if (progress.empty() || progress.back() != Progress()) {
                progress.push_back(Progress());
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    void RunRounds(int rounds) {
        int left = rounds;
        RunUntil([&] { return --left <= 0; });
    }
    bool ConnectAndShowSettings() {
        progress = {Progress()};
        Choose(kLineIndex);
        line.SwitchOn();
        const bool shown = RunUntil([&] { return SettingsPanel()->isVisible(); });
        // The ping that follows the reads; a click before it ends would be ignored.
        RunRounds(3);
        return shown;
    }

    emu::LoaderLine line{emu::LoaderIdentity{}, 30us};
    ManualTickSource linkTicks;
    ManualTickSource stepTicks;
    AnsweringBoxes boxes;
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<int> progress;
    std::chrono::steady_clock::time_point lastPoll{};
};

TEST_F(ConfigDialogTest, ShowsTheWindowAndTheSettingsReadFromTheRecorder) {
    EXPECT_EQ(dialog->windowTitle(), "Linkset");
    const auto* heading = Find<QLabel>("heading");
    EXPECT_EQ(heading->text(),
              QString::fromUtf8("Настройка параметров СОМ-порта\nи адреса ModBus\nприбора ВМ7.14"));
    EXPECT_EQ(heading->font().weight(), dialog->font().weight() * 14 / 10);
    EXPECT_EQ(stepTicks.Period(), 100ms);
    EXPECT_EQ(linkTicks.Period(), 50ms);
    EXPECT_FALSE(PortPanel()->isVisible()) << "both panels wait for the first step";
    EXPECT_FALSE(SettingsPanel()->isVisible());
    stepTicks.Fire();
    EXPECT_TRUE(PortPanel()->isVisible());

    auto* list = Find<QComboBox>("portList");
    ASSERT_GE(list->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list->itemText(i), QString("COM%1").arg(i + 1));
    }

    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_FALSE(PortPanel()->isVisible());
    // Synchronising (20) may pass between two steps; the reads each take one step.
    std::erase(progress, 20);
    EXPECT_EQ(progress, (std::vector<int>{0, 40, 60, 80, 100}));
    EXPECT_EQ(Find<QComboBox>("speedList")->currentText(), "19200");
    EXPECT_EQ(Find<QComboBox>("frameModeList")->currentText(), QString::fromUtf8("проверка чет"));
    EXPECT_EQ(Find<QLineEdit>("addressEdit")->text(), "007");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ConfigDialogTest, WritesTheOperatorsValuesAndReportsIt) {
    ASSERT_TRUE(ConnectAndShowSettings());
    Find<QComboBox>("speedList")->setCurrentIndex(10);
    Find<QComboBox>("frameModeList")->setCurrentIndex(3);
    auto* address = Find<QLineEdit>("addressEdit");
    address->setText("42");
    Find<QPushButton>("writeButton")->click();
    ASSERT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Данные записаны"));
    EXPECT_EQ(boxes.shown[0].caption, "Linkset");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(line.Cell(kSpeedCell), 10);
    EXPECT_EQ(line.Cell(kFrameModeCell), 3);
    EXPECT_EQ(line.Cell(kModbusAddressCell), 42);
    // The read-back that follows leaves the panel as the operator typed it.
    RunRounds(30);
    EXPECT_EQ(address->text(), "42");
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ConfigDialogTest, RefusesBadAddressesWithAStopMessageAndWritesNothing) {
    ASSERT_TRUE(ConnectAndShowSettings());
    Find<QComboBox>("speedList")->setCurrentIndex(0);
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"000", "Адрес не может быть 0"},
                 {"", "Адрес не может быть 0"},
                 {"256", "Max адрес = 255"},
                 {"999", "Max адрес = 255"}};
    for (const auto& c : cases) {
        boxes.shown.clear();
        Find<QLineEdit>("addressEdit")->setText(c.text);
        Find<QPushButton>("writeButton")->click();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
        EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.shown[0].caption, "");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Stop);
    }
    RunRounds(30);
    EXPECT_EQ(line.Cell(kSpeedCell), 5);
    EXPECT_EQ(line.Cell(kModbusAddressCell), 7);
}

TEST_F(ConfigDialogTest, UnknownSpeedShowsNoSelectionAndWrites255) {
    SetCells(11, 0, 3);
    ASSERT_TRUE(ConnectAndShowSettings());
    EXPECT_EQ(Find<QComboBox>("speedList")->currentIndex(), -1);
    Find<QPushButton>("writeButton")->click();
    ASSERT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(line.Cell(kSpeedCell), 255);
}

TEST_F(ConfigDialogTest, OtherModelsGetTheirMessageAndNoSettings) {
    line.SetIdentity({{'2', '4', '0', '0'}, 504});
    Choose(kLineIndex);
    line.SwitchOn();
    ASSERT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Подключенный прибор не ВМ7.14"));
    EXPECT_EQ(boxes.shown[0].caption, "Linkset");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(SettingsPanel()->isVisible());
}

TEST_F(ConfigDialogTest, UnavailablePortIsReported) {
    stepTicks.Fire();
    Choose(2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Порт  COM3  недоступен"));
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(PortPanel()->isVisible());
    EXPECT_EQ(Progress(), 0);
}

TEST_F(ConfigDialogTest, PowerCycleBringsBackThePortPanelThenTheNewValues) {
    ASSERT_TRUE(ConnectAndShowSettings());
    Find<QLineEdit>("addressEdit")->setText("7");
    line.SwitchOff();
    testing::WaitUntilQuiet([&] { return line.BytesReceived(); });
    linkTicks.Fire(7);
    ASSERT_TRUE(RunUntil([&] { return PortPanel()->isVisible(); }));
    EXPECT_EQ(Progress(), 0);
    SetCells(6, 2, 9);
    line.SwitchOn();
    ASSERT_TRUE(RunUntil([&] { return SettingsPanel()->isVisible(); }));
    EXPECT_EQ(Find<QComboBox>("speedList")->currentText(), "28800");
    EXPECT_EQ(Find<QLineEdit>("addressEdit")->text(), "009");
}

TEST_F(ConfigDialogTest, EnterAndEscapeNeitherWriteNorClose) {
    ASSERT_TRUE(ConnectAndShowSettings());
    auto* address = Find<QLineEdit>("addressEdit");
    address->setText("000");
    address->setFocus();
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClick(address, Qt::Key_Enter);
    QTest::keyClick(address, Qt::Key_Escape);
    auto* button = Find<QPushButton>("writeButton");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.shown.empty()) << "no write was attempted";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
}

}  // namespace
}  // namespace linkset
