// The window in each of its states, and every message box, at the default size with the DejaVu
// fonts a fresh machine has: no text cut off, no control outside the window or on another, no
// drop-down opening taller than the screen. A new state or box is one row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "linkset/flow/messages.h"
#include "linkset/ui/config_dialog.h"
#include "linkset/ui/message_boxes.h"
#include "tests/linkset/support/model_link.h"
#include "tests/support/widget_fit.h"

namespace linkset {
namespace {

// The dialog on the loader model, with more lines than a drop-down shows at once and device
// paths longer than "COM8".
struct Bench {
    Bench() {
        std::vector<PortEntry> ports;
        for (int i = 0; i < 8; ++i) {
            ports.push_back({"COM" + std::to_string(i + 1), "/dev/ttyS" + std::to_string(i)});
        }
        for (int i = 0; i < 12; ++i) {
            const std::string path = "/dev/ttyUSB" + std::to_string(i);
            ports.push_back({path, path});
        }
        dialog = std::make_unique<ConfigDialog>(
            ConfigDialog::Seams{link, link, stepTicks, boxes, std::move(ports)});
        boxes.SetParent(dialog.get());
        dialog->show();
    }
    void Step(int steps) {
        for (int i = 0; i < steps; ++i) {
            link.TickAndStep([&] { stepTicks.Fire(); });
        }
    }

    testing::ModelLink link;
    ManualTickSource stepTicks;
    QtMessageBoxes boxes;
    std::unique_ptr<ConfigDialog> dialog;
};

struct LayoutCase {
    const char* name;
    std::function<QWidget*(Bench&)> open;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

QWidget* PortPanelShown(Bench& bench) {
    bench.Step(1);
    bench.dialog->findChild<QComboBox*>("portList")->setCurrentIndex(19);
    return bench.dialog.get();
}

// Connected to a recorder whose frame mode has the longest text.
QWidget* SettingsShown(Bench& bench) {
    bench.link.model.SetCell(kSpeedCell, 10);
    bench.link.model.SetCell(kFrameModeCell, 2);
    bench.link.model.SetCell(kModbusAddressCell, 255);
    bench.Step(1);
    bench.link.Connect("/dev/ttyUSB11");
    bench.link.model.SwitchOn();
    bench.Step(40);
    return bench.dialog->findChild<QWidget*>("settingsPanel")->isVisible() ? bench.dialog.get()
                                                                           : nullptr;
}

std::function<QWidget*(Bench&)> Box(MessageId id) {
    return [id](Bench& bench) -> QWidget* {
        const Message message = MakeMessage(id, "/dev/ttyUSB11");
        bench.boxes.Show(QString::fromStdString(message.text),
                         QString::fromStdString(message.caption), message.icon, {});
        return bench.dialog->findChild<QMessageBox*>();
    };
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    static void SetUpTestSuite() {
        const QString missing = bench::testing::UseDejaVuFonts();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    }
};

TEST_P(LayoutTest, ShowsEveryControlAndTheWholeOfEveryText) {
    Bench bench;
    QWidget* window = GetParam().open(bench);
    ASSERT_NE(window, nullptr) << "the row's window did not open";
    QApplication::processEvents();
    const QStringList problems = bench::testing::LayoutProblems(window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    WindowStatesAndMessages, LayoutTest,
    ::testing::Values(LayoutCase{"portPanel", PortPanelShown},
                      LayoutCase{"settingsPanel", SettingsShown},
                      LayoutCase{"notVm714", Box(MessageId::NotVm714)},
                      LayoutCase{"dataWritten", Box(MessageId::DataWritten)},
                      LayoutCase{"addressTooLarge", Box(MessageId::AddressTooLarge)},
                      LayoutCase{"addressZero", Box(MessageId::AddressZero)},
                      LayoutCase{"portUnavailable", Box(MessageId::PortUnavailable)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linkset
