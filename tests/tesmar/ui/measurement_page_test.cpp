/*
 * Drives the signal measurement pages through the real wizard against a recorder model held in
 * memory, checking list marks, record, prompts and interim protocol. A test walks to its page,
 * loads the model with readings or failures, presses start and lets the Qt event loop turn until
 * the progress dialog is gone. Line failures are set only after the walk, since the walk itself
 * talks to the recorder. Rows count from 0 on a page, while readings are served by an index
 * running across both pages: triangle rows are 0 to 5, star rows 6 to 17.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tesmar/link/serial_ports.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/widgets/html_view.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/measured_readings.h"
#include "tests/tesmar/ui/sheet_harness.h"
#include "tests/tesmar/ui/widgets/double_click.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::DoubleClickRow;
using testing::MainBlockRegister;
using testing::RecorderModel;
using testing::ServeNominalReadings;
using testing::Through;
using testing::Timeout;
using testing::WrongReply;

// Used twice in the fixture, as the extra port offered and as the profile's ComPort; the two must
// stay the same text for the saved port to be found in the list.
constexpr const char* kMeasurementLine = "/tmp/recorder-line-of-the-measurement-test";
constexpr std::uint32_t kMeasurementPassword = 0x04D2162E;

// A periodic verification connected to the in-memory recorder, on a measurement page.
class MeasurementPageTest : public ::testing::Test {
protected:
    MeasurementPageTest() {
        qputenv(kExtraPortsVariable, kMeasurementLine);
        h.profile.values = {
            {"BitRate", "9600"}, {"ComPort", kMeasurementLine}, {"ModbusAddress", "1"}};
        h.clock.timerSpeedUp = 1000;
        h.prompts.passwords = {kMeasurementPassword};
    }

    // Walks from the intro page with the second kind selected, over the next page to the
    // inspection, answers it Yes and goes on to `index`. The checks are EXPECT because gtest's
    // ASSERT macros need a void function, so a failed walk still returns and the result may be
    // null.
    MeasurementPage* Reach(int index) {
        EXPECT_TRUE(h.sheet->Open());
        h.Current<CIntroPage>()->KindList()->setCurrentIndex(1);
        h.sheet->NextButton()->click();
        h.sheet->NextButton()->click();
        h.Current<CPage2>()->YesButton()->click();
        EXPECT_TRUE(h.NextUntil(index));
        return h.Current<MeasurementPage>();
    }

    // Presses "Пуск" on the item and waits for the run to end.
    bool Measure(MeasurementPage& page, int item) {
        // The caller serves the readings first. True means only that no progress dialog is open,
        // which also holds when no run started, so callers check the item's state as well.
        page.List()->setCurrentRow(item);
        page.StartButton()->click();
        return QTest::qWaitFor([&] { return page.Progress() == nullptr; }, 5000);
    }

    // A file that cannot be opened gives an empty string, the same as an empty file. Latin-1 maps
    // each byte to one character, so two protocols compare equal only if their bytes do.
    QString InterimProtocol() const {
        QFile file(h.folder.filePath(QStringLiteral("Protocol/tmp.htm")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    testing::SheetHarness h;
};

TEST_F(MeasurementPageTest, EachPageShowsItsSignalsAndTheSelectedDescription) {
    MeasurementPage* triangle = Reach(kTrianglePage);
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->List()->count(), 6);
    // No row has been set yet: the page has to open with its first signal described.
    EXPECT_TRUE(triangle->Description()->toPlainText().contains(QStringLiteral("57.74")));
    triangle->List()->setCurrentRow(3);
    EXPECT_TRUE(triangle->Description()->toPlainText().contains(QStringLiteral("230.94")));

    h.sheet->NextButton()->click();
    MeasurementPage* star = h.Current<MeasurementPage>();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->List()->count(), 12);
    // Numbering continues from the triangle page: its six signals come first, so star row 0 is
    // signal 7 and row 11 is signal 18.
    EXPECT_EQ(star->List()->item(0)->text(), QStringLiteral("Сигнал 7"));
    EXPECT_TRUE(star->Description()->toPlainText().contains(QStringLiteral("45")));
    EXPECT_TRUE(h.Title().contains(QStringLiteral("Шаг 9 ")));
}

TEST_F(MeasurementPageTest, ARunMarksTheItemMovesOnAndWritesTheInterimProtocol) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 0);
    page->List()->setCurrentRow(0);
    page->StartButton()->click();

    // The progress dialog shows without a nested event loop: "Пуск" has returned already.
    CProcess* progress = page->Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    // The dialog is looked up anew at each poll and tested for null first, because it goes away
    // when the run ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->Progress() && page->Progress()->Position() >= 5; }, 5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Progress() == nullptr; }, 5000));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    EXPECT_EQ(h.signalStates.ItemState(SignalPage::Triangle, 0), SignalState::Passed);
    // Row 0 is done, so the selection has moved to row 1 and the description must have followed it
    // without a click.
    EXPECT_EQ(page->List()->currentRow(), 1);
    EXPECT_TRUE(page->Description()->toPlainText().contains(QStringLiteral("75.06")));
    EXPECT_EQ(h.record.deviation[0][0].count, 1);
    EXPECT_FALSE(InterimProtocol().isEmpty());
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(MeasurementPageTest, AFailedSignalOpensItsResultsAndAnUntestedOneNothing) {
    MeasurementPage* page = Reach(kStarPage);
    ServeNominalReadings(h.recorder, 6);
    // Set after the nominal readings, so that this one value is off while the rest stay good.
    h.recorder.registers[MainBlockRegister(7)] = 4000;  // phase A far below 45 V
    ASSERT_TRUE(Measure(*page, 0));
    EXPECT_EQ(page->List()->State(0), SignalState::Failed);

    // Row 1 is already selected after the run but has no results, so a double click on it must
    // open nothing.
    DoubleClickRow(*page->List(), 1);
    EXPECT_EQ(page->findChild<CMeasureResultDlg*>(), nullptr);
    DoubleClickRow(*page->List(), 0);
    auto* results = page->findChild<CMeasureResultDlg*>();
    ASSERT_NE(results, nullptr);
    // The double click has returned while the window is still open, so it does not block in a loop
    // of its own.
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Сигнал №7"));
    results->close();
}

TEST_F(MeasurementPageTest, TheLastItemKeepsItsSelection) {
    MeasurementPage* page = Reach(kStarPage);
    // Star row 11 is index 6 + 11 = 17, the last one; there is no next row for the selection to
    // move to.
    ServeNominalReadings(h.recorder, 17);
    ASSERT_TRUE(Measure(*page, 11));
    EXPECT_EQ(page->List()->State(11), SignalState::Passed);
    EXPECT_EQ(page->List()->currentRow(), 11);
}

TEST_F(MeasurementPageTest, CancelAnswersAtOnceAndLeavesTheItemUntested) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 2);
    ASSERT_TRUE(Measure(*page, 2));
    ASSERT_EQ(page->List()->State(2), SignalState::Passed);
    // Kept from the completed run, to show later that the cancelled one did not rewrite the file.
    const QString protocol = InterimProtocol();

    // The first run moved the selection on to row 3, so the item has to be picked again.
    page->List()->setCurrentRow(2);
    page->StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Progress()->Position() >= 10; }, 5000));
    page->Progress()->findChild<QDialogButtonBox*>()->buttons().front()->click();
    // Checked with no wait in between: the dialog must be gone by the time the click returns, not
    // at the recorder's next answer.
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_EQ(page->List()->State(2), SignalState::NotTested);
    EXPECT_EQ(h.record.deviation[0][2].count, 0) << "the earlier results went with the restart";
    EXPECT_EQ(InterimProtocol(), protocol) << "a cancelled run writes no protocol";
    DoubleClickRow(*page->List(), 2);
    EXPECT_EQ(page->findChild<CMeasureResultDlg*>(), nullptr);
}

TEST_F(MeasurementPageTest, FailuresOnTheLineEndInRetryOrAnUntestedItem) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 0);
    // Measure requests take these in turn: the first passes, two are answered busy and the fourth
    // times out. Only the timeout may reach the operator, hence exactly one prompt below, and
    // Retry then carries the run to its result.
    h.recorder.failures[RecorderModel::kMeasure] = {Through(), Busy(), Busy(), Timeout()};
    h.prompts.answers = {Answer::Retry};
    ASSERT_TRUE(Measure(*page, 0));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].text, "Таймаут приема пакета");

    h.recorder.failures[RecorderModel::kMeasure] = {Timeout()};
    h.prompts.answers = {Answer::Cancel};
    ASSERT_TRUE(Measure(*page, 1));
    EXPECT_EQ(page->List()->State(1), SignalState::NotTested);
    // A run given up after a timeout does not move the selection on, unlike a completed one, so
    // the operator can start the same item again.
    EXPECT_EQ(page->List()->currentRow(), 1);
}

TEST_F(MeasurementPageTest, ARecorderThatCannotReachSetupModeStartsNoRun) {
    MeasurementPage* page = Reach(kTrianglePage);
    // Set after the walk, which needs working reads to connect. Unlike the `failures` queue, this
    // applies to each read until it is removed.
    h.recorder.failEvery[RecorderModel::kRead] = Timeout();
    page->StartButton()->click();
    EXPECT_EQ(page->Progress(), nullptr);
    // No connection scheme was written, so the run did not get as far as preparing the recorder.
    EXPECT_TRUE(h.recorder.WritesTo(kRegConnectionScheme).empty());
    EXPECT_FALSE(h.prompts.shown.empty());
}

TEST_F(MeasurementPageTest, TheSetupModeWarningComesBeforeTheProgressAndNoStillMeasures) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 0);
    h.recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    // Empty until the warning appears, so the check below tells "no warning came" from "it came
    // with no dialog open".
    std::optional<bool> progressAtWarning;
    h.prompts.onMessage = [&](const std::string& text) {
        if (text == kTextSetupModeWarning) {
            progressAtWarning = page->Progress() != nullptr;
        }
    };
    h.prompts.answers = {Answer::No};
    page->List()->setCurrentRow(0);
    page->StartButton()->click();
    EXPECT_EQ(progressAtWarning, std::optional(false));
    ASSERT_NE(page->Progress(), nullptr) << "declined: the run measures at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Progress() == nullptr; }, 5000));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    // Declining leaves the recorder in work mode, and the run must not switch it on its own.
    EXPECT_EQ(h.recorder.registers[kRegOperatingMode], kOperatingModeWork);
}

TEST_F(MeasurementPageTest, AFailedSwitchToSetupModeLeavesTheTestedItemAsItWas) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 0);
    ASSERT_TRUE(Measure(*page, 0));
    ASSERT_EQ(page->List()->State(0), SignalState::Passed);
    const QString protocol = InterimProtocol();

    // The warning is answered Yes; the read-back of the first mode step fails.
    h.recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    h.recorder.failures[RecorderModel::kRead] = {Through(), WrongReply()};
    page->List()->setCurrentRow(0);
    page->StartButton()->click();
    bool progressSeen = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Remembers a dialog seen at any poll, since a look after the end would miss one that
            // had come and gone. The wait is on the exchange because the dialog is absent from the
            // start here and waiting on it would end at once.
            progressSeen = progressSeen || page->Progress() != nullptr;
            return !page->ExchangeRunning();
        },
        5000));
    EXPECT_FALSE(progressSeen);
    EXPECT_EQ(h.prompts.Texts(),
              (std::vector<std::string>{kTextSetupModeWarning, "Неверный ответ устройства"}));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    EXPECT_EQ(h.signalStates.ItemState(SignalPage::Triangle, 0), SignalState::Passed);
    // A cancelled run brings this count to 0; a switch that fails before the run begins must leave
    // it at 1.
    EXPECT_EQ(h.record.deviation[0][0].count, 1) << "the earlier results stay";
    EXPECT_EQ(page->List()->currentRow(), 0);
    EXPECT_EQ(InterimProtocol(), protocol);
}

TEST_F(MeasurementPageTest, AnotherRecorderSetsEveryItemBackToUntested) {
    MeasurementPage* page = Reach(kTrianglePage);
    ServeNominalReadings(h.recorder, 4);
    ASSERT_TRUE(Measure(*page, 4));
    ASSERT_EQ(page->List()->State(4), SignalState::Passed);
    ASSERT_EQ(h.signalStates.ItemState(SignalPage::Triangle, 4), SignalState::Passed);

    // Back to the connection page, where another recorder answers.
    h.sheet->BackButton()->click();
    h.sheet->BackButton()->click();
    ASSERT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
    // The new serial number goes into both the identification and the registers so that they
    // agree. The registers hold it as two words, upper first: 0 and 777 make 777.
    h.recorder.identification[kIdentSerialNumberIndex] = 777;
    h.recorder.registers[kRegSerialNumber] = 0;
    h.recorder.registers[kRegSerialNumber + 1] = 777;
    ASSERT_TRUE(h.NextUntil(kTrianglePage));
    EXPECT_EQ(h.record.serialNumber, 777);
    EXPECT_EQ(h.signalStates.ItemState(SignalPage::Triangle, 4), SignalState::NotTested);
    // `page` is still the same object after the walk back and forth, so its list must have been
    // reset in place. The selection returns to row 0 too, having stood at row 5 after the run on
    // row 4.
    EXPECT_EQ(page->List()->State(4), SignalState::NotTested);
    EXPECT_EQ(page->List()->currentRow(), 0);
}

}  // namespace
}  // namespace tesmar
