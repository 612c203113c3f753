#include "emulators/recorder/window/calibrator_window.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tests/support/fake_seams.h"

namespace emu {
namespace {

class CalibratorWindowTest : public ::testing::Test {
protected:
    template <typename T>
    T* Find(const QString& name) {
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    tesmar::testing::FakeClock clock;
    Bench bench{RecorderSettings{}, clock, 1};
    ControlCommands commands{bench};
    CalibratorWindow window{bench, commands};
};

TEST_F(CalibratorWindowTest, ListsTheSignalsAndSelectsOne) {
    auto* list = Find<QListWidget>("signals");
    ASSERT_EQ(list->count(), 26);
    EXPECT_EQ(list->item(12)->text(), "Сигнал 13");
    list->setCurrentRow(12);
    EXPECT_EQ(bench.calibrator.Selected(), 12);
    EXPECT_EQ(Find<QLabel>("reply")->text(), "ok signal 13");
    EXPECT_EQ(Find<QLabel>("output")->text(),
              "U: 230.00 / 230.00 / 230.00 В\nφ: 0 / -125.4 / 114.6°\nf: 46.002 Гц");
}

TEST_F(CalibratorWindowTest, ErrorFieldsSetTheRecordersErrors) {
    Find<QDoubleSpinBox>("error voltage B")->setValue(0.5);
    EXPECT_EQ(bench.measuring.Errors().voltagePercent[1], 0.5);
    Find<QDoubleSpinBox>("error frequency")->setValue(-0.03);
    EXPECT_EQ(bench.measuring.Errors().frequency, -0.03);
}

TEST_F(CalibratorWindowTest, PlayTellsWhetherTheEventWasLogged) {
    Find<QListWidget>("signals")->setCurrentRow(20);
    Find<QPushButton>("play")->click();
    EXPECT_EQ(Find<QLabel>("reply")->text(),
              "ok played; not logged: no recording has reached its start minute");
}

}  // namespace
}  // namespace emu
