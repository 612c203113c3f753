#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "tesmar/link/serial_ports.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/clock_page.h"
#include "tesmar/ui/pages/connection_page.h"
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

constexpr const char* kExchangeLine = "/tmp/recorder-line-of-the-page-exchange-test";
constexpr std::uint32_t kExchangePassword = 0x04D2162E;

// A periodic verification connected to the in-memory recorder, on a page whose procedures drive
// the recorder: while one runs the wizard stays on the page; Cancel asks the close query while
// the procedure goes on, and only Yes stops it, at its next answer, before the close drives the
// recorder itself.
class PageExchangeTest : public ::testing::Test {
protected:
    PageExchangeTest() {
        qputenv(kExtraPortsVariable, kExchangeLine);
        h.profile.values = {
            {"BitRate", "9600"}, {"ComPort", kExchangeLine}, {"ModbusAddress", "1"}};
        h.clock.timerSpeedUp = 1000;
        h.prompts.passwords = {kExchangePassword};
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

    // Cancel answered No: the page's procedure went on through the question and goes on after
    // it, as if nothing had been pressed; once it has ended the operator may leave the page.
    void CancelAnsweredNo(const WizardPage& page) {
        h.WatchTheCloseQuestion();
        h.prompts.answers = {Answer::No};
        h.sheet->CancelButton()->click();
        EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true));
        EXPECT_TRUE(page.ExchangeRunning());
        EXPECT_TRUE(h.sheet->isVisible());
        EXPECT_TRUE(WaitUntil([&page] { return !page.ExchangeRunning(); }));
        EXPECT_TRUE(h.sheet->isVisible());
        EXPECT_TRUE(h.sheet->NextButton()->isEnabled());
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
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true));
    // The closing switch finds the recorder busy and, silently, lets the program end.
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_EQ(page->Progress(), nullptr) << "no run after a stopped switch";
    EXPECT_TRUE(h.recorder.WritesTo(kRegConnectionScheme).empty());
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2));
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, kCloseQuestion));
    EXPECT_FALSE(h.prompts.waitCursor);
}

TEST_F(PageExchangeTest, AMeasurementRunEntersItsResultOnThePageItHoldsAndCancelNoKeepsItGoing) {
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
    CancelAnsweredNo(*page);
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_EQ(page->List()->State(1), SignalState::Passed) << "the run went on to its result";
    EXPECT_EQ(h.record.deviation[0][1].count, 1);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion));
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
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true));
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_TRUE(h.recorder.WritesTo(kRegRecordingStart).empty()) << "configuring stopped";
    EXPECT_TRUE(h.recorder.WritesTo(kRegOperatingMode).empty());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion));
}

TEST_F(PageExchangeTest, TheLogReadHoldsThePageThroughItsWaitAndItsReadingAndCancelNoKeepsIt) {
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
    testing::LogOneDip(h.recorder, 0, 1);
    h.prompts.onMessage = {};
    h.prompts.shown.clear();
    page->ReadButton()->click();
    ASSERT_TRUE(WaitUntil([page] { return page->Progress() != nullptr; }));
    CancelAnsweredNo(*page);
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_NE(h.signalStates.ItemState(SignalPage::Dips, 1), SignalState::NotTested)
        << "the read went on to its verdict";
    EXPECT_EQ(h.record.EventLevel(kFirstEventSignal + 1).count, 1);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion));
}

TEST_F(PageExchangeTest, CancelAnsweredNoDuringTheRecordingStartLeavesItToFinish) {
    auto* page = Reach<CPage10>(kDipsPage);
    testing::ReadyForDips(h);
    page->StartButton()->click();
    ASSERT_TRUE(page->ExchangeRunning());
    ASSERT_EQ(page->Progress(), nullptr) << "still configuring";
    CancelAnsweredNo(*page);
    EXPECT_TRUE(page->ReadButton()->isEnabled()) << "the recording started";
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(kOperatingModeWork));
    EXPECT_EQ(h.recorder.WritesTo(kRegRecordingStart).size(), 1u) << "the start minute, once";
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion));
}

TEST_F(PageExchangeTest, CancelAnsweredNoDuringTheSwitchToSetupModeLeavesTheRunToFollow) {
    auto* page = Reach<MeasurementPage>(kTrianglePage);
    h.KeepRecorderBusyInWorkMode();
    // Busy for a few polls only, then in setup mode as each step is confirmed.
    h.recorder.failures[RecorderModel::kRead] = {testing::Through(), testing::Busy(),
                                                 testing::Busy(), testing::Busy()};
    ServeNominalReadings(h.recorder, 0);
    page->List()->setCurrentRow(0);
    h.prompts.answers = {Answer::Yes};  // the setup mode warning
    page->StartButton()->click();
    ASSERT_TRUE(page->ExchangeRunning());
    ASSERT_EQ(page->Progress(), nullptr) << "still switching";
    CancelAnsweredNo(*page);
    EXPECT_EQ(h.recorder.registers[kRegOperatingMode], kOperatingModeSetup);
    EXPECT_EQ(page->List()->State(0), SignalState::Passed) << "the run followed the switch";
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, kCloseQuestion));
}

// The recorder's answers held back as a slow line holds them: the connection's and the clock
// refresh's exchanges are under way while the operator clicks and closes.
class HeldExchangeTest : public PageExchangeTest {
protected:
    HeldExchangeTest() {
        // The recorder of the record is another one: a connection that went on past the
        // identification would start the record afresh.
        h.recorder.registers[kRegSerialNumber + 1] = 777;
        h.record.serialNumber = 555;
        h.record.loggedIn = true;
        h.record.password = h.recorder.password;
        h.record.frequency[0].AddSample(50.01);
        h.recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    }

    // From now on every request is answered as it is made.
    void AnswerTheRest() {
        h.line.hold = false;
        while (h.line.AnswerNext()) {
        }
    }

    // On the connection page with Next pressed: the connection waits for the answer to its
    // identification, the port opened.
    CPage6* ConnectUpToTheIdentification() {
        EXPECT_TRUE(h.sheet->Open());
        EXPECT_TRUE(h.ReachConnectionPageOfAPeriodicRun());
        auto* page = h.Current<CPage6>();
        h.line.hold = true;
        h.sheet->NextButton()->click();
        EXPECT_EQ(h.line.Waiting(), 1u);  // the port
        EXPECT_TRUE(h.line.AnswerNext());
        EXPECT_EQ(h.line.Waiting(), 1u);  // the identification
        EXPECT_EQ(h.line.Next().kind, Request::Kind::Identify);
        EXPECT_TRUE(h.record.portOpen);
        return page;
    }

    // The kinds of every call the recorder saw, in order.
    std::vector<std::string> Calls() const {
        std::vector<std::string> kinds;
        for (const auto& call : h.recorder.calls) {
            kinds.push_back(call.kind + " " + std::to_string(call.reg));
        }
        return kinds;
    }
};

TEST_F(HeldExchangeTest, NextAndItsDoubleClickDuringTheConnectionLandOnTheClockPageOnce) {
    auto* page = ConnectUpToTheIdentification();
    ASSERT_TRUE(page->ExchangeRunning());
    EXPECT_FALSE(h.sheet->NextButton()->isEnabled());
    EXPECT_FALSE(h.sheet->BackButton()->isEnabled());
    EXPECT_FALSE(page->PortList()->isEnabled()) << "the page's controls wait too";
    // The operator's double click on "Далее >" while the recorder has not yet answered.
    QTest::mouseDClick(h.sheet->NextButton(), Qt::LeftButton);
    QTest::mouseClick(h.sheet->NextButton(), Qt::LeftButton);
    EXPECT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
    AnswerTheRest();
    QTest::qWait(20);  // anything held back would come now
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
    EXPECT_EQ(h.record.serialNumber, 777);
    EXPECT_TRUE(h.sheet->NextButton()->isEnabled());
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(HeldExchangeTest, CloseDuringTheConnectionAsksOnceAndTheSwitchFollowsItsLastAnswer) {
    auto* page = ConnectUpToTheIdentification();
    h.WatchTheCloseQuestion();
    h.prompts.answers = {Answer::Yes, Answer::Yes};  // close; then the setup mode warning
    h.sheet->CancelButton()->click();
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true));
    // Nothing of the closing switch may reach the line before the identification's answer.
    EXPECT_EQ(h.line.Waiting(), 1u);
    EXPECT_TRUE(h.sheet->isVisible());
    h.sheet->CancelButton()->click();  // pressed again while waiting: no second question
    h.sheet->close();
    EXPECT_EQ(h.line.Waiting(), 1u);
    ASSERT_TRUE(h.line.AnswerNext());  // the identification: the connection stops here
    EXPECT_FALSE(page->ExchangeRunning());
    EXPECT_EQ(h.line.Waiting(), 0u);
    AnswerTheRest();
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion, kTextSetupModeWarning));
    const auto calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "identify 0");
    EXPECT_EQ(calls[1], "read " + std::to_string(kRegOperatingMode)) << "the switch comes after";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "identify 0"), 1);
    // The record is as it was: the connection never reached the other recorder's reset.
    EXPECT_EQ(h.record.serialNumber, 555);
    EXPECT_EQ(h.record.frequency[0].count, 1);
}

TEST_F(HeldExchangeTest, CloseDuringTheClockRefreshAsksOnceAndTheSwitchFollowsItsAnswer) {
    ConnectUpToTheIdentification();
    while (h.line.AnswerNext()) {
    }
    ASSERT_EQ(h.sheet->CurrentIndex(), kClockPage);
    ASSERT_EQ(h.line.Waiting(), 0u);
    auto* page = h.Current<CPage7>();
    h.recorder.calls.clear();
    page->Refresh();
    ASSERT_EQ(h.line.Waiting(), 1u);  // the recorder's clock
    ASSERT_TRUE(page->ExchangeRunning());
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage) << "not while the clock is read";

    h.WatchTheCloseQuestion();
    h.prompts.answers = {Answer::Yes, Answer::Yes};
    h.sheet->CancelButton()->click();
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true));
    EXPECT_EQ(h.line.Waiting(), 1u);
    h.sheet->close();
    ASSERT_TRUE(h.line.AnswerNext());
    EXPECT_FALSE(page->ExchangeRunning());
    EXPECT_TRUE(page->RecorderTimeField()->text().isEmpty()) << "the stopped refresh shows nothing";
    AnswerTheRest();
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion, kTextSetupModeWarning));
    const auto calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "read " + std::to_string(kRegClock));
    EXPECT_EQ(calls[1], "read " + std::to_string(kRegOperatingMode));
    EXPECT_EQ(h.record.serialNumber, 777);
}

TEST_F(HeldExchangeTest, ThePromptOfTheProcedureWaitsForTheCloseQuestion) {
    ConnectUpToTheIdentification();
    // The identification fails while the close question is open: its message waits for the
    // answer, and No lets it through.
    h.recorder.failures[RecorderModel::kIdentify] = {testing::Timeout()};
    std::vector<std::string> shownDuringTheQuestion;
    h.prompts.onMessage = [this, &shownDuringTheQuestion](const std::string& text) {
        if (text == kCloseQuestion) {
            h.line.AnswerNext();
            shownDuringTheQuestion = h.prompts.Texts();
        }
    };
    h.prompts.answers = {Answer::No};
    h.sheet->CancelButton()->click();
    EXPECT_THAT(shownDuringTheQuestion, ElementsAre(kCloseQuestion));
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kCloseQuestion, "Таймаут приема пакета"));
    EXPECT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
    EXPECT_TRUE(h.sheet->isVisible());
    EXPECT_TRUE(h.sheet->NextButton()->isEnabled());
}

}  // namespace
}  // namespace tesmar
