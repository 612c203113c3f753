/*
 * Runs the dips page on its own, without the wizard's sheet, over the in-memory recorder. A
 * measurement goes through Start, a wait dialog, the Read button becoming enabled, a dip put into
 * the recorder's log, and Read, after which the selected signal is judged and the selection moves
 * on. The page works from timers while events are handled, so the tests use WaitUntil between a
 * click and its outcome. List rows count from 0 and signals from 19, so row 5 is signal 24.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "tesmar/recorder/event_log_read.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recording_start.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/widgets/html_view.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/tesmar/ui/dips_bench.h"
#include "tests/tesmar/ui/widgets/modal.h"

namespace tesmar {
namespace {

using testing::WaitUntil;

// The dips page over the in-memory recorder, which is logged in, in setup mode, at noon.
class DipsPageTest : public ::testing::Test {
protected:
    DipsPageTest() {
        // The wait for a recording lasts 60 s of the recorder's time and has to fit into the ten
        // seconds WaitUntil allows.
        h.clock.timerSpeedUp = 1000;
        testing::ReadyForDips(h);
        page = std::make_unique<CPage10>(h.context);
        page->show();
        // There is no sheet here to activate the page, so the fixture does it, after the recorder
        // has been made ready.
        page->OnSetActive();
    }

    // "Запуск" through to the recording state.
    void StartRecording() {
        page->StartButton()->click();
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(WaitUntil([this] { return page->ReadButton()->isEnabled(); }));
    }
    void LogDip(std::int32_t levelWord, std::int32_t durationWord) {
        testing::LogOneDip(h.recorder, levelWord, durationWord);
    }
    void Read() {
        page->ReadButton()->click();
        ASSERT_TRUE(WaitUntil([this] { return page->Progress() == nullptr; }));
    }

    testing::SheetHarness h;
    // Declared after h, so the page is destroyed first, while the context it works with still
    // exists.
    std::unique_ptr<CPage10> page;
};

TEST_F(DipsPageTest, ShowsTheEightSignalsWithTheFirstDescription) {
    SignalList* list = page->List();
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(0)->text(), "Сигнал 19");
    EXPECT_EQ(list->item(7)->text(), "Сигнал 26");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(page->View()->toPlainText().contains("Провал"));
    EXPECT_TRUE(page->StartButton()->isEnabled());
    EXPECT_FALSE(page->ReadButton()->isEnabled());

    list->setCurrentRow(5);
    EXPECT_TRUE(page->View()->toPlainText().contains("Перенапряжение"));
}

TEST_F(DipsPageTest, StartShowsTheWaitWithoutBlockingThenOffersTheRead) {
    page->StartButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return page->Progress() != nullptr; }));
    CProcess* wait = page->Progress();
    EXPECT_EQ(wait->findChild<QLabel*>("text")->text(), kTextStartWait);
    EXPECT_EQ(wait->Range(), std::make_pair(0, 60));
    EXPECT_TRUE(wait->isVisible());
    // click() has returned although the dialog is modal, and the page's work goes on in the test's
    // own event loop.
    EXPECT_EQ(QApplication::activeModalWidget(), wait) << "opened, not run in a loop of its own";

    ASSERT_TRUE(WaitUntil([this] { return page->ReadButton()->isEnabled(); }));
    EXPECT_FALSE(page->StartButton()->isEnabled());
    EXPECT_EQ(page->Progress(), nullptr);
    // The start is given in minutes of the day: the clock stands at noon, 720, and the recording
    // begins a minute later, at 721.
    EXPECT_EQ(h.recorder.registers[kRegRecordingStart], 12 * 60 + 1);
    EXPECT_EQ(h.recorder.registers[kRegOperatingMode], kOperatingModeWork);
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(DipsPageTest, ReadJudgesTheSelectedSignalMovesOnAndWritesTheInterimProtocol) {
    StartRecording();
    LogDip(0, 1);  // 100 %, 10 ms: signal 19 exactly
    page->ReadButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return page->Progress() != nullptr; }));
    EXPECT_EQ(page->Progress()->findChild<QLabel*>("text")->text(), kTextReadWait);
    EXPECT_EQ(page->Progress()->Range(), std::make_pair(0, 60));
    // Start is offered again as soon as the reading begins, while Read needs a new recording
    // first.
    EXPECT_TRUE(page->StartButton()->isEnabled());
    EXPECT_FALSE(page->ReadButton()->isEnabled());

    ASSERT_TRUE(WaitUntil([this] { return page->Progress() == nullptr; }));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    EXPECT_EQ(page->List()->currentRow(), 1);
    // One block has been read, so the next reading would go on from block 1.
    EXPECT_EQ(page->BlockNumber(), 1);
    EXPECT_TRUE(QFile::exists(h.folder.filePath("Protocol/tmp.htm")));

    // A dip 2 points too shallow for signal 20 fails it.
    StartRecording();
    EXPECT_EQ(page->BlockNumber(), 0) << "a new recording is read from its first block";
    // The level word is the voltage left: 0 is a dip of 100 %, and 1210 leaves 22 %, a dip of 78 %
    // where signal 20 wants 80 %. Durations count in steps of 10 ms, so 10 is 100 ms. The
    // selection still moves on after a failure.
    LogDip(1210, 10);  // 78 %, 100 ms
    Read();
    EXPECT_EQ(page->List()->State(1), SignalState::Failed);
    EXPECT_EQ(page->List()->currentRow(), 2);
}

TEST_F(DipsPageTest, TheLastSignalKeepsTheSelection) {
    page->List()->setCurrentRow(7);
    StartRecording();
    LogDip(0, 1);  // a dip: nothing for the overvoltage signal 26
    Read();
    // A log without a matching event makes the signal failed, not untested, and with no row after
    // 7 the selection stays.
    EXPECT_EQ(page->List()->State(7), SignalState::Failed);
    EXPECT_EQ(page->List()->currentRow(), 7);
}

TEST_F(DipsPageTest, ASecondPressWhileTheStartIsUnderWayIsIgnored) {
    page->StartButton()->click();
    page->StartButton()->click();  // the configuration is still being written
    ASSERT_TRUE(WaitUntil([this] { return page->ReadButton()->isEnabled(); }));
    // Counting the writes shows that the second press started nothing, which the enabled Read
    // button alone would not tell.
    EXPECT_EQ(h.recorder.WritesTo(kRegRecordingStart).size(), 1u);
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(DipsPageTest, CancelOfTheStartWaitTakesTheRecorderBackToSetupModeAfterAsking) {
    page->StartButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return page->Progress() != nullptr; }));
    // The same call that Cancel or Escape makes on a QDialog.
    page->Progress()->reject();
    // Going back to setup mode takes further exchanges with the recorder, so the register is
    // waited for and not read straight after the cancel.
    ASSERT_TRUE(WaitUntil(
        [this] { return h.recorder.registers[kRegOperatingMode] == kOperatingModeSetup; }));
    ASSERT_EQ(h.prompts.Texts(), std::vector<std::string>{kTextSetupModeWarning});
    EXPECT_FALSE(page->ReadButton()->isEnabled());
    EXPECT_EQ(page->Progress(), nullptr);
}

TEST_F(DipsPageTest, CancelOfTheReadLeavesTheSignalNotTested) {
    StartRecording();
    LogDip(0, 1);
    Read();
    // The first reading gave signal 19 a result and moved the selection to row 1. Going back to
    // row 0 shows that a cancelled repeat leaves no old result standing, in the list or in the
    // record.
    page->List()->setCurrentRow(0);
    StartRecording();
    page->ReadButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return page->Progress() != nullptr; }));
    page->Progress()->reject();
    EXPECT_EQ(page->List()->State(0), SignalState::NotTested);
    EXPECT_EQ(h.record.EventLevel(kFirstEventSignal).count, 0);
    EXPECT_EQ(page->List()->currentRow(), 0);
}

TEST_F(DipsPageTest, ADoubleClickOnATestedSignalOpensItsResults) {
    StartRecording();
    LogDip(0, 1);
    Read();
    QString title;
    // Set up before the double-click, because the results window is modal: it is named and closed
    // from inside its own loop, and only then does the emit below return.
    testing::WhenModalShows([&title](QWidget* window) {
        title = window->windowTitle();
        window->close();
    });
    // How the list reports a double-click on an item is the list's own concern.
    emit page->List()->itemDoubleClicked(page->List()->item(0));
    EXPECT_EQ(title, "Сигнал №19");
}

TEST_F(DipsPageTest, InTheSimulatorStartOnlyDisablesItself) {
    h.record.simulator = true;
    page->StartButton()->click();
    EXPECT_FALSE(page->StartButton()->isEnabled());
    EXPECT_FALSE(page->ReadButton()->isEnabled());
    // Not a single exchange with the recorder, although the page was activated before the
    // simulator was switched on.
    EXPECT_TRUE(h.recorder.calls.empty());
}

}  // namespace
}  // namespace tesmar
