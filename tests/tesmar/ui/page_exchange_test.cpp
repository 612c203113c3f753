#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "tesmar/link/serial_ports.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/measured_readings.h"
#include "tests/tesmar/ui/dips_bench.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using testing::RecorderModel;
using testing::WaitUntil;

constexpr const char* kLine = "/tmp/recorder-line-of-the-page-exchange-test";
constexpr std::uint32_t kPassword = 0x04D2162E;

// A periodic verification connected to the in-memory recorder, on a page whose procedures drive
// the recorder: while one runs the wizard stays on the page, and Cancel stops it before the
// close query asks (and maybe drives the recorder itself).
class PageExchangeTest : public ::testing::Test {
protected:
    PageExchangeTest() {
        qputenv(kExtraPortsVariable, kLine);
        h.profile.values = {{"BitRate", "9600"}, {"ComPort", kLine}, {"ModbusAddress", "1"}};
        h.clock.timerSpeedUp = 1000;
        h.prompts.passwords = {kPassword};
    }

    template <typename Page>
    Page* Reach(int index) {
        EXPECT_TRUE(h.sheet->Open());
        EXPECT_TRUE(h.ReachConnectionPageOfAPeriodicRun());
        EXPECT_TRUE(h.NextUntil(index));
        h.prompts.shown.clear();
        return h.Current<Page>();
    }

    // Back and Next, the buttons or what Enter and the access keys call, keep the wizard there.
    void ExpectTheWizardStaysOn(int index) {
        EXPECT_FALSE(h.sheet->BackButton()->isEnabled());
        EXPECT_FALSE(h.sheet->NextButton()->isEnabled());
        h.sheet->BackButton()->click();
        h.sheet->NextButton()->click();
        h.sheet->Back();
        h.sheet->Next();
        EXPECT_EQ(h.sheet->CurrentIndex(), index);
    }

    // Cancel answered No: the page's procedure stopped before the question, and the operator
    // may leave the page again.
    void CancelAndStay(const WizardPage& page) {
        h.WatchTheCloseQuestion();
        h.prompts.answers = {Answer::No};
        h.sheet->CancelButton()->click();
        EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(false));
        EXPECT_FALSE(page.ExchangeRunning());
        EXPECT_TRUE(h.sheet->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([this] { return h.sheet->NextButton()->isEnabled(); }));
    }

    testing::SheetHarness h;
};

TEST_F(PageExchangeTest, StartSwitchingToSetupModeHoldsThePageAndClosingEndsItFirst) {
    auto* page = Reach<MeasurementPage>(kTrianglePage);
    h.KeepRecorderBusyInWorkMode();
    h.prompts.answers = {Answer::Yes};  // the setup mode warning
    page->StartButton()->click();
    ASSERT_TRUE(page->ExchangeRunning());
    ASSERT_EQ(page->Progress(), nullptr) << "still switching";
    ExpectTheWizardStaysOn(kTrianglePage);

    h.WatchTheCloseQuestion();
    h.prompts.answers = {Answer::Yes};  // close
    h.sheet->CancelButton()->click();
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(false));
    // The closing switch finds the recorder busy and, silently, lets the program end.
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_EQ(page->Progress(), nullptr) << "no run after a stopped switch";
    EXPECT_TRUE(h.recorder.WritesTo(kRegConnectionScheme).empty());
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2));
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, kCloseQuestion));
    EXPECT_FALSE(h.prompts.waitCursor);
}

TEST_F(PageExchangeTest, AMeasurementRunEntersItsResultOnThePageItHoldsAndCancelEndsIt) {
    auto* page = Reach<MeasurementPage>(kTrianglePage);
    ServeNominalReadings(h.recorder, 0);
    page->List()->setCurrentRow(0);
    page->StartButton()->click();
    ASSERT_NE(page->Progress(), nullptr);
    ExpectTheWizardStaysOn(kTrianglePage);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Progress() == nullptr; }, 5000));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    EXPECT_EQ(h.sheet->CurrentIndex(), kTrianglePage);

    ServeNominalReadings(h.recorder, 1);
    page->StartButton()->click();  // the next signal, selected after the run
    ASSERT_TRUE(QTest::qWaitFor(
        [page] { return page->Progress() && page->Progress()->Position() >= 5; }, 5000));
    CancelAndStay(*page);
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_EQ(page->List()->State(1), SignalState::NotTested);
    EXPECT_EQ(h.record.deviation[0][1].count, 0);
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kStarPage);
}

TEST_F(PageExchangeTest, TheRecordingStartHoldsThePageAndClosingStopsItBeforeItsOwnSwitch) {
    auto* page = Reach<CPage10>(kDipsPage);
    testing::ReadyForDips(h);
    h.recorder.calls.clear();
    page->StartButton()->click();
    ASSERT_TRUE(page->ExchangeRunning());
    ASSERT_EQ(page->Progress(), nullptr) << "still configuring";
    ExpectTheWizardStaysOn(kDipsPage);

    h.WatchTheCloseQuestion();
    h.prompts.answers = {Answer::Yes};  // close
    h.sheet->CancelButton()->click();
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(false));
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_TRUE(h.recorder.WritesTo(kRegRecordingStart).empty()) << "configuring stopped";
    EXPECT_TRUE(h.recorder.WritesTo(kRegOperatingMode).empty());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion));
}

TEST_F(PageExchangeTest, TheLogReadHoldsThePageThroughItsWaitAndItsReadingAndCancelEndsIt) {
    auto* page = Reach<CPage10>(kDipsPage);
    testing::ReadyForDips(h);
    const auto record = [page] {
        page->StartButton()->click();
        return WaitUntil([page] { return page->ReadButton()->isEnabled(); });
    };
    ASSERT_TRUE(record());
    testing::LogOneDip(h.recorder, 0, 1);  // 100 %, 10 ms: signal 19 exactly
    // The second block read times out: its message comes while the log is being read.
    h.recorder.failures[RecorderModel::kBlockRead] = {testing::Through(), testing::Timeout()};
    std::vector<int> pagesDuringTheRead;
    h.prompts.onMessage = [this, &pagesDuringTheRead](const std::string&) {
        EXPECT_FALSE(h.sheet->NextButton()->isEnabled());
        h.sheet->Next();
        pagesDuringTheRead.push_back(h.sheet->CurrentIndex());
    };
    page->ReadButton()->click();
    ASSERT_TRUE(page->ExchangeRunning());
    ExpectTheWizardStaysOn(kDipsPage);
    ASSERT_TRUE(WaitUntil([page] { return page->Progress() != nullptr; }));
    ExpectTheWizardStaysOn(kDipsPage);
    ASSERT_TRUE(WaitUntil([page] { return !page->ExchangeRunning(); }));
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Таймаут приема пакета"));
    EXPECT_THAT(pagesDuringTheRead, ElementsAre(kDipsPage));
    EXPECT_EQ(h.signalStates.ItemState(SignalPage::Dips, 0), SignalState::Passed);
    EXPECT_EQ(h.sheet->CurrentIndex(), kDipsPage);

    ASSERT_TRUE(record());
    page->ReadButton()->click();
    ASSERT_TRUE(WaitUntil([page] { return page->Progress() != nullptr; }));
    CancelAndStay(*page);
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_EQ(h.signalStates.ItemState(SignalPage::Dips, 1), SignalState::NotTested);
    EXPECT_EQ(h.record.EventLevel(kFirstEventSignal + 1).count, 0);
}

}  // namespace
}  // namespace tesmar
