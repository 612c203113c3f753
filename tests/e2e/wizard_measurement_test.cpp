/*
 * Drives measurement runs through the wizard and compares three views of the outcome: the list's
 * state, the record's sample counts and the interim protocol. The fixture connects and silences
 * the noise, and a test then walks to a page and measures rows on it. The first test spreads
 * passes and a failure over two pages; the second breaks runs of one row midway. The expected
 * protocol is built from the session's live record and states, so it follows whatever has been
 * measured so far.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>

#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/windows1251.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/e2e/wizard_session.h"
#include "tests/tesmar/ui/widgets/double_click.h"

namespace tesmar::testing {
namespace {

// The wizard measuring on the triangle and star pages against the emulator's calibrator.
class WizardMeasurementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.emulator.Started());
        ASSERT_TRUE(s.ConnectPeriodic()) << ::testing::PrintToString(s.prompts.Texts());
        // Exact readings, so that a sound recorder passes every time.
        ASSERT_EQ(s.Control("noise off").rfind("ok", 0), 0u);
    }

    // A failed ASSERT here leaves only this helper; the calling test is marked failed but carries
    // on.
    void Control(const std::string& command) {
        const std::string answer = s.Control(command);
        ASSERT_EQ(answer.rfind("ok", 0), 0u) << command << ": " << answer;
    }

    // The interim protocol as the record and the signal test states make it now.
    std::string ExpectedInterimProtocol() const {
        return HtmlToWindows1251(ProtocolDocument({s.record, s.results, s.signalStates},
                                                  ProtocolForm::Interim, s.clock.Now()));
    }

    WizardSession s;
};

TEST_F(WizardMeasurementTest, TwoPassingSignalsAndAFailingOneShowInTheResultsAndTheProtocol) {
    MeasurementPage* triangle = s.WalkTo<MeasurementPage>(kTrianglePage);
    ASSERT_NE(triangle, nullptr);
    ASSERT_TRUE(s.Measure(*triangle, 0));
    EXPECT_EQ(triangle->List()->State(0), SignalState::Passed);

    MeasurementPage* star = s.WalkTo<MeasurementPage>(kStarPage);
    ASSERT_NE(star, nullptr);
    ASSERT_TRUE(s.Measure(*star, 0));
    EXPECT_EQ(star->List()->State(0), SignalState::Passed);
    // Set only after the first star row has passed, so the error reaches the second row alone.
    Control("error voltage B 1");
    ASSERT_TRUE(s.Measure(*star, 1));
    EXPECT_EQ(star->List()->State(1), SignalState::Failed);
    EXPECT_EQ(s.InterimProtocol(), ExpectedInterimProtocol());
    EXPECT_TRUE(s.prompts.shown.size() <= 1u) << "at most the setup-mode confirmation";

    // Exactly signals 1, 7 and 8 hold results.
    for (int signal = 0; signal < kVoltageSignalCount; ++signal) {
        // Indexes count from zero: 0 is the triangle's first row, 6 and 7 are the star's first
        // two, shown to the operator as 1, 7 and 8.
        const bool measured = signal == 0 || signal == 6 || signal == 7;
        EXPECT_EQ(s.record.deviation[1][signal].count, measured ? 1 : 0) << signal;
        const SignalPlace place = PlaceOfSignal(signal);
        EXPECT_EQ(s.signalStates.ItemState(place.page, place.item),
                  !measured     ? SignalState::NotTested
                  : signal == 7 ? SignalState::Failed
                                : SignalState::Passed)
            << signal;
    }

    // The result window stays open when this returns, so it can be looked up as a child of the
    // page and must be closed by hand.
    DoubleClickRow(*star->List(), 1);
    auto* results = star->findChild<CMeasureResultDlg*>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Сигнал №8"));
    EXPECT_TRUE(results->View()->toHtml().contains(QStringLiteral("#ffff00"), Qt::CaseInsensitive))
        << "the error of phase B is highlighted";
    results->close();
}

TEST_F(WizardMeasurementTest, FaultsMidRunEndInRetryOrAnUntestedSignalNeverInAPartialSample) {
    MeasurementPage* page = s.WalkTo<MeasurementPage>(kTrianglePage);
    ASSERT_NE(page, nullptr);
    // Done before the table of faults so that the confirmation is already used up and the loop can
    // count exactly the prompts a fault causes.
    ASSERT_TRUE(s.Measure(*page, 0));  // the recorder goes to setup mode once, confirmed
    ASSERT_EQ(page->List()->State(0), SignalState::Passed);

    // The cases run in order on the same row, and the cancelled one comes last: it starts from a
    // row that has passed, so its zero counts also show that the earlier sample is gone.
    const struct Case {
        const char* fault;
        Answer answer;
        const char* shown;  // the message offered, or none
        SignalState state;
    } cases[] = {
        {"fault busy 6", Answer::Retry, nullptr, SignalState::Passed},
        {"fault silence 1", Answer::Retry, "Таймаут приема пакета", SignalState::Passed},
        {"fault checksum 1", Answer::Retry, "Ошибка контрольной суммы пакета", SignalState::Passed},
        // A reply cut short on the line, as noise would leave it: never complete.
        {"fault drop 1 3", Answer::Retry, "Таймаут приема пакета", SignalState::Passed},
        {"fault address 1", Answer::Retry, "Неверный ответ устройства", SignalState::Passed},
        {"fault silence 1", Answer::Cancel, "Таймаут приема пакета", SignalState::NotTested},
    };
    for (const Case& c : cases) {
        s.prompts.shown.clear();
        s.prompts.answers = {c.answer};
        // Reading the protocol first waits for the work thread, so this copy includes what the
        // previous case wrote.
        const std::string protocolBefore = s.InterimProtocol();
        // The fault is set once the progress has reached 20, when part of the sample is already
        // in. Measure returns true for a cancelled run too, since it reports only that the run
        // ended.
        ASSERT_TRUE(s.Measure(*page, 1, [&] { Control(c.fault); })) << c.fault;
        EXPECT_EQ(page->List()->State(1), c.state) << c.fault;
        if (c.shown) {
            ASSERT_EQ(s.prompts.shown.size(), 1u) << c.fault;
            EXPECT_EQ(s.prompts.shown[0].text, c.shown);
        } else {
            EXPECT_TRUE(s.prompts.shown.empty()) << c.fault;
        }
        if (c.state == SignalState::NotTested) {
            EXPECT_EQ(s.record.deviation[0][1].count, 0) << "no partial sample";
            EXPECT_EQ(s.record.HarmonicAt(2, 1, 40).count, 0);
            EXPECT_EQ(s.InterimProtocol(), protocolBefore) << "a cancelled run writes nothing";
        } else {
            // Still 1 after several passing runs of this row: a new run replaces the old sample
            // instead of adding to it.
            EXPECT_EQ(s.record.deviation[0][1].count, 1) << c.fault;
            EXPECT_EQ(s.InterimProtocol(), ExpectedInterimProtocol()) << c.fault;
        }
        // Removes what is left of the fault, so the next case meets only its own.
        Control("fault clear");
    }
}

}  // namespace
}  // namespace tesmar::testing
