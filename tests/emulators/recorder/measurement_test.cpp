/*
 * Measures calibrator signals through the emulated recorder and judges the results against their
 * tolerances. Voltage signals are read from the measured registers, event signals from the event
 * log after a recording. Errors injected into the measuring unit then show that the verdicts fail
 * for the right quantity and at the right limit. The last tests call Measure directly, without a
 * recorder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "emulators/recorder/measurement.h"
#include "tesmar/measure/signal_programme.h"
#include "tests/emulators/recorder/recorder_fixture.h"
#include "tests/emulators/recorder/signal_verdict.h"

namespace emu::testing {
namespace {

class MeasurementTest : public RecorderTest {
protected:
    // Selects the signal, logs in because the recorder refuses writes before that, and sets star
    // or triangle according to the page the signal is on. JudgeSignal then fetches what it needs
    // through the callback, which turns any refused read into a test failure. Checks here are
    // EXPECT because ASSERT needs a function returning void.
    Verdict MeasureLikeThePage(int signal) {
        calibrator.Select(signal);
        LogIn();
        const bool triangle = tesmar::PlaceOfSignal(signal).page == tesmar::SignalPage::Triangle;
        const int scheme =
            triangle ? tesmar::kConnectionSchemeTriangle : tesmar::kConnectionSchemeStar;
        EXPECT_FALSE(
            Write(tesmar::kRegConnectionScheme, {static_cast<std::uint16_t>(scheme)}).IsRefusal());
        return JudgeSignal(
            signal,
            [&](std::uint16_t first, std::uint16_t count) {
                const Answer a = recorder.ReadMeasured(first, count);
                EXPECT_FALSE(a.IsRefusal());
                return a.words;
            },
            kPrimary);
    }

    // Records the selected event signal and judges what the log holds, as the dips page does.
    EventVerdict RecordLikeTheDipsPage(int signal) {
        // The recording starts at minute 61, second 3660. The clock is put at 3600 and then moved
        // 60 s, plus a second for each mode step, so the start has passed and the selected event
        // has played itself into the log. Setting the clock back first lets one test call this
        // repeatedly.
        calibrator.Select(signal);
        SetSecondOfDay(3600);
        StartRecording(61);
        Advance(std::chrono::seconds(60));
        const Answer block = recorder.ReadBlock(
            tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, tesmar::kEventLogBlockWords);
        EXPECT_FALSE(block.IsRefusal());
        return JudgeEvent(signal, block.words, kPrimary);
    }
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class VoltageSignalTest : public MeasurementTest, public ::testing::WithParamInterface<int> {};

TEST_P(VoltageSignalTest, ReadsBackWithinTolerance) {
    const Verdict v = MeasureLikeThePage(GetParam());
    EXPECT_TRUE(v.frequency);
    EXPECT_TRUE(v.k0u);
    EXPECT_TRUE(v.k2u);
    for (int k = 0; k < kPhases; ++k) {
        EXPECT_TRUE(v.voltage[k]) << "phase " << k;
        // Harmonics are stored from order 2 on, so index i holds order i + 2.
        for (int i = 0; i < kHarmonicOrders; ++i) {
            EXPECT_TRUE(v.harmonic[k][i]) << "phase " << k << " order " << i + 2;
        }
    }
}

// Range leaves out its end value, so the count itself is not run as a signal.
INSTANTIATE_TEST_SUITE_P(Signals0To17, VoltageSignalTest,
                         ::testing::Range(0, tesmar::kVoltageSignalCount));

class EventSignalTest : public MeasurementTest, public ::testing::WithParamInterface<int> {};

TEST_P(EventSignalTest, RecordsWithinTolerance) {
    const EventVerdict v = RecordLikeTheDipsPage(GetParam());
    EXPECT_TRUE(v.kind);
    EXPECT_TRUE(v.level);
    EXPECT_TRUE(v.duration);
}

INSTANTIATE_TEST_SUITE_P(Signals18To25, EventSignalTest,
                         ::testing::Range(tesmar::kFirstEventSignal, tesmar::kSignalCount));

// One injected error and the verdict flag it should turn false. The name becomes the suffix of the
// test's name, so it must be unique and consist of letters, digits or underscores.
struct ErrorCase {
    std::string name;
    int signal;
    std::function<void(MeasurementErrors&)> inject;
    std::function<bool(const Verdict&)> failsOnly;  // the one quantity that must fail
};

class InjectedErrorTest : public MeasurementTest,
                          public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(InjectedErrorTest, PutsOneQuantityOutOfTolerance) {
    GetParam().inject(measuring.Errors());
    const Verdict v = MeasureLikeThePage(GetParam().signal);
    // Despite its name, failsOnly returns the pass flag of the quantity, so false means that it
    // failed. The count after it proves that nothing else did.
    EXPECT_FALSE(GetParam().failsOnly(v));
    EXPECT_EQ(v.Failures(), 1);
}

// Indices follow the verdict's layout: voltagePercent[1] is phase B, and harmonic[2][3] is phase C
// at order 3 + 2 = 5.
INSTANTIATE_TEST_SUITE_P(
    Quantities, InjectedErrorTest,
    ::testing::Values(ErrorCase{"frequency", 13, [](auto& e) { e.frequency = 0.02; },
                                [](const Verdict& v) { return v.frequency; }},
                      ErrorCase{"k0u", 12, [](auto& e) { e.k0u = 0.5; },
                                [](const Verdict& v) { return v.k0u; }},
                      ErrorCase{"k2u", 16, [](auto& e) { e.k2u = -0.35; },
                                [](const Verdict& v) { return v.k2u; }},
                      ErrorCase{"voltageB", 0, [](auto& e) { e.voltagePercent[1] = 0.2; },
                                [](const Verdict& v) { return v.voltage[1]; }},
                      ErrorCase{"harmonicC5", 9, [](auto& e) { e.harmonic[2][3] = 0.25; },
                                [](const Verdict& v) { return v.harmonic[2][3]; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(MeasurementTest, InjectedEventErrorsFailDepthFactorOrDuration) {
    struct Case {
        int signal;
        MeasurementErrors errors;
        bool levelPasses;
        bool durationPasses;
    };
    const Case cases[] = {
        {19, {.dipDepth = 1.5}, false, true},
        {23, {.overvoltageFactor = -0.02}, false, true},
        {24, {.durationMs = 30}, true, false},
        {20, {.durationMs = 10}, true, true},  // exactly at the 10 ms tolerance
        // Duration words 2000 (20 s, within 20 ms) and 4 (40 ms, within 10 ms), each moved to
        // its tolerance's edge and one unit of 10 ms beyond it.
        {24, {.durationMs = 20}, true, true},
        {21, {.durationMs = -30}, true, false},
        {23, {.durationMs = 10}, true, true},
        {23, {.durationMs = -20}, true, false},
    };
    for (const Case& c : cases) {
        // Replaces the whole set, so an error from the previous case cannot carry over. Starting a
        // recording also clears the log, which leaves this case's event in the first slot.
        measuring.Errors() = c.errors;
        const EventVerdict v = RecordLikeTheDipsPage(c.signal);
        EXPECT_EQ(v.level, c.levelPasses) << c.signal;
        EXPECT_EQ(v.duration, c.durationPasses) << c.signal;
    }
}

TEST(Measure, TriangleGivesLineVoltagesAndCancelsTriplenHarmonics) {
    ThreePhaseOutput out;
    out.volts = {100, 100, 100};
    out.harmonics[3 - 2] = 5;  // order 3 is in phase on all three conductors
    out.harmonics[5 - 2] = 5;

    const Measured star = Measure(out, Scheme::Star);
    const Measured triangle = Measure(out, Scheme::Triangle);
    for (int k = 0; k < kPhases; ++k) {
        EXPECT_NEAR(star.volts[k], 100, 1e-9);
        // A line voltage is the difference of two phase voltages 120 degrees apart, hence 100 *
        // 1.732 = 173.2 V.
        EXPECT_NEAR(triangle.volts[k], 100 * std::sqrt(3.0), 1e-9);
        EXPECT_NEAR(star.harmonics[k][1], 5, 1e-9);
        EXPECT_NEAR(triangle.harmonics[k][1], 0, 1e-9);
        // Order 5 also grows by the square root of 3 between conductors, so its percentage of the
        // fundamental stays at 5.
        EXPECT_NEAR(triangle.harmonics[k][3], 5, 1e-9);
    }
}

TEST(Measure, UnbalanceFactorsComeFromSymmetricalComponents) {
    struct Case {
        int signal;
        double k0u;
        double k2u;
    };
    for (const Case c :
         {Case{12, 3.144, 3.144}, Case{13, 7.09, 7.486}, Case{17, 30, 30}, Case{6, 0, 0}}) {
        const Measured m = Measure(OutputOfSignal(c.signal), Scheme::Star);
        EXPECT_NEAR(m.k0u, c.k0u, 0.001) << c.signal;
        EXPECT_NEAR(m.k2u, c.k2u, 0.001) << c.signal;
    }
    // Line voltages have no zero-sequence component.
    EXPECT_NEAR(Measure(OutputOfSignal(12), Scheme::Triangle).k0u, 0, 1e-9);
}

}  // namespace
}  // namespace emu::testing
