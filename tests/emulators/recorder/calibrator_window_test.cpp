/*
 * Works the calibrator window through its Qt widgets, found by object name, and checks both what
 * reaches the bench and what the reply label says. A change in a widget becomes a control command,
 * whose answer appears in that label. The fixture has one recorder; a separate test builds two to
 * show that errors and noise follow the selector while the signal is shared.
 */
#include "emulators/recorder/window/calibrator_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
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
        // ASSERT macros need a void function, so a missing widget is reported here and null is
        // returned.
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
    // Rows count from 0 and labels from 1, so row 12 is signal 13.
    list->setCurrentRow(12);
    EXPECT_EQ(bench.calibrator.Selected(), 12);
    EXPECT_EQ(Find<QLabel>("reply")->text(), "ok signal 13");
    EXPECT_EQ(Find<QLabel>("output")->text(),
              "U: 230.00 / 230.00 / 230.00 В\nφ: 0 / -125.4 / 114.6°\nf: 46.002 Гц");
}

TEST_F(CalibratorWindowTest, ErrorFieldsSetTheRecordersErrors) {
    Find<QDoubleSpinBox>("error voltage B")->setValue(0.5);
    // The phases are indexed A, B, C from 0, so B is entry 1.
    EXPECT_EQ(bench.measuring.Errors().voltagePercent[1], 0.5);
    Find<QDoubleSpinBox>("error frequency")->setValue(-0.03);
    EXPECT_EQ(bench.measuring.Errors().frequency, -0.03);
}

TEST_F(CalibratorWindowTest, PlayTellsWhetherTheEventWasLogged) {
    // Row 20 is signal 21, an event; it plays, but no recording has been started to log it.
    Find<QListWidget>("signals")->setCurrentRow(20);
    Find<QPushButton>("play")->click();
    EXPECT_EQ(Find<QLabel>("reply")->text(),
              "ok played; not logged: no recording has reached its start minute");
}

TEST(CalibratorWindowBench, SelectorShowsAndSetsTheChosenRecorderOnly) {
    tesmar::testing::FakeClock clock;
    std::vector<RecorderSettings> settings(2);
    settings[0].serialNumber = 11;
    settings[1].serialNumber = 22;
    Positions positions(settings, clock, 1);
    ControlCommands commands(positions.All());
    CalibratorWindow window(positions.All(), commands);
    auto* recorder = window.findChild<QComboBox*>("recorder");
    auto* k2u = window.findChild<QDoubleSpinBox*>("error k2u");
    auto* noise = window.findChild<QCheckBox*>("noise");
    ASSERT_TRUE(recorder && k2u && noise);
    // The window is not shown in this test, so isVisible would be false; isVisibleTo tells whether
    // the selector would appear with it.
    EXPECT_TRUE(recorder->isVisibleTo(&window));
    ASSERT_EQ(recorder->count(), 2);
    EXPECT_EQ(recorder->itemText(0), "1 (зав. № 11)");
    EXPECT_EQ(recorder->itemText(1), "2 (зав. № 22)");

    // The recorder is chosen first, since the edits that follow go to the one selected.
    recorder->setCurrentIndex(1);
    k2u->setValue(0.4);
    noise->setChecked(false);
    EXPECT_EQ(window.findChild<QLabel*>("reply")->text(), "ok noise off");
    EXPECT_EQ(positions.At(2).measuring.Errors().k2u, 0.4);
    EXPECT_FALSE(positions.At(2).measuring.Noise());
    EXPECT_EQ(positions.At(1).measuring.Errors().k2u, 0);
    EXPECT_TRUE(positions.At(1).measuring.Noise());

    // Back on recorder 1 the fields show its own values, and showing them changes nothing.
    recorder->setCurrentIndex(0);
    EXPECT_EQ(k2u->value(), 0);
    EXPECT_TRUE(noise->isChecked());
    // Setting a widget from code emits the same change signal as an edit. Were the refill taken
    // for an edit of recorder 2, its 0.4 would have become 0.
    EXPECT_EQ(positions.At(2).measuring.Errors().k2u, 0.4);
    EXPECT_FALSE(positions.At(2).measuring.Noise());
    recorder->setCurrentIndex(1);
    EXPECT_EQ(k2u->value(), 0.4);
    EXPECT_FALSE(noise->isChecked());

    // The signal is the one calibrator's, whichever recorder is shown.
    window.findChild<QListWidget*>("signals")->setCurrentRow(12);
    EXPECT_EQ(positions.At(1).calibrator.Selected(), 12);
    // Equal addresses show one shared calibrator, not two that happen to agree.
    EXPECT_EQ(&positions.At(1).calibrator, &positions.At(2).calibrator);
}

TEST_F(CalibratorWindowTest, OneRecorderHasNoSelector) {
    // The widget exists, as Find requires, but stays hidden.
    EXPECT_FALSE(Find<QComboBox>("recorder")->isVisibleTo(&window));
}

}  // namespace
}  // namespace emu
