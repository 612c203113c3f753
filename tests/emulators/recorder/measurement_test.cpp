#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "emulators/recorder/measurement.h"
#include "tesmar/measure/accumulators.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tests/emulators/recorder/recorder_fixture.h"

namespace emu::testing {
namespace {

using namespace recorder_map;

// Judged against the narrower tolerances of a primary verification.
class PrimaryTolerances {
public:
    PrimaryTolerances() { tesmar::SetToleranceMultiplier(tesmar::kPrimaryToleranceMultiplier); }
    ~PrimaryTolerances() { tesmar::SetToleranceMultiplier(tesmar::kPeriodicToleranceMultiplier); }
};

struct Verdict {
    bool frequency = false;
    bool k0u = false;
    bool k2u = false;
    std::array<bool, kPhases> voltage{};
    std::array<std::array<bool, kHarmonicOrders>, kPhases> harmonic{};

    int Failures() const {
        int failed = !frequency + !k0u + !k2u;
        for (int k = 0; k < kPhases; ++k) {
            failed += !voltage[k];
            for (bool h : harmonic[k]) {
                failed += !h;
            }
        }
        return failed;
    }
};

class MeasurementTest : public RecorderTest {
protected:
    // Reads each block 15 times and judges the means, as the measurement pages do.
    Verdict MeasureLikeThePage(int signal) {
        calibrator.Select(signal);
        LogIn();
        const bool triangle = tesmar::PlaceOfSignal(signal).page == tesmar::SignalPage::Triangle;
        EXPECT_FALSE(Write(kScheme, {triangle ? kSchemeTriangle : kSchemeStar}).IsRefusal());

        double f = 0, k0 = 0, k2 = 0;
        std::array<double, kPhases> u{};
        std::array<std::array<double, kHarmonicOrders>, kPhases> h{};
        for (int read = 0; read < 15; ++read) {
            const Answer main = recorder.ReadMeasured(kMainBlock, kMainBlockWords);
            EXPECT_FALSE(main.IsRefusal());
            f += main.words.at(kMainFrequency) / 100.0;
            k0 += main.words.at(kMainK0u) / 100.0;
            k2 += main.words.at(kMainK2u) / 100.0;
            for (int k = 0; k < kPhases; ++k) {
                u[k] += main.words.at(kMainVoltageA + k) / 100.0;
                const Answer block = recorder.ReadMeasured(kHarmonicBlocks[k], kHarmonicBlockWords);
                for (int i = 0; i < kHarmonicOrders; ++i) {
                    h[k][i] += block.words.at(i) / 100.0;
                }
            }
        }

        const tesmar::VoltageSignal& nominal = tesmar::kVoltageSignals[signal];
        Verdict v;
        v.frequency = Judge<tesmar::Frequency>(nominal.frequency, f / 15);
        v.k0u = Judge<tesmar::K0u>(nominal.k0u, k0 / 15);
        v.k2u = Judge<tesmar::K2u>(nominal.k2u, k2 / 15);
        for (int k = 0; k < kPhases; ++k) {
            v.voltage[k] = Judge<tesmar::Phase>(nominal.voltage[k], u[k] / 15);
            for (int i = 0; i < kHarmonicOrders; ++i) {
                v.harmonic[k][i] = Judge<tesmar::KU>(
                    tesmar::NominalHarmonicFactor(signal, i + kFirstHarmonicOrder), h[k][i] / 15);
            }
        }
        return v;
    }

    template <typename Accumulator>
    static bool Judge(double nominal, double sample) {
        Accumulator a;
        a.Init(nominal);
        a.AddSample(sample);
        return a.Passed();
    }

    // Records the selected event signal and judges what the log holds, as the dips page does.
    std::pair<bool, bool> RecordLikeTheDipsPage(int signal) {
        calibrator.Select(signal);
        SetSecondOfDay(3600);
        StartRecording(61);
        Advance(std::chrono::seconds(60));
        const Answer block = recorder.ReadBlock(kEventLogBlock, kEventLogOffset, kEventLogWords);
        EXPECT_FALSE(block.IsRefusal());

        const tesmar::EventSignal& e = tesmar::kEventSignals[signal - tesmar::kFirstEventSignal];
        const double volts = (block.words.at(1) & kEventValueMask) * kEventVoltUnit;
        tesmar::Duration duration;
        duration.Init(e.durationMs);
        duration.AddSample((block.words.at(0) & kEventValueMask) * kEventTimeUnitMs);
        if (e.kind == tesmar::EventKind::Dip) {
            EXPECT_TRUE(block.words.at(1) & kEventDipBit);
            tesmar::Collapse dip;
            dip.Init(e.level);
            dip.AddSample((220 - volts) / 220 * 100);
            return {dip.Passed(), duration.Passed()};
        }
        EXPECT_TRUE(block.words.at(1) & kEventOvervoltageBit);
        tesmar::Overvoltage over;
        over.Init(e.level);
        over.AddSample(volts / 220);
        return {over.Passed(), duration.Passed()};
    }

    PrimaryTolerances primary;
};

class VoltageSignalTest : public MeasurementTest, public ::testing::WithParamInterface<int> {};

TEST_P(VoltageSignalTest, ReadsBackWithinTolerance) {
    const Verdict v = MeasureLikeThePage(GetParam());
    EXPECT_TRUE(v.frequency);
    EXPECT_TRUE(v.k0u);
    EXPECT_TRUE(v.k2u);
    for (int k = 0; k < kPhases; ++k) {
        EXPECT_TRUE(v.voltage[k]) << "phase " << k;
        for (int i = 0; i < kHarmonicOrders; ++i) {
            EXPECT_TRUE(v.harmonic[k][i]) << "phase " << k << " order " << i + 2;
        }
    }
    EXPECT_EQ(v.Failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals0To17, VoltageSignalTest,
                         ::testing::Range(0, tesmar::kVoltageSignalCount));

class EventSignalTest : public MeasurementTest, public ::testing::WithParamInterface<int> {};

TEST_P(EventSignalTest, RecordsWithinTolerance) {
    const auto [level, duration] = RecordLikeTheDipsPage(GetParam());
    EXPECT_TRUE(level);
    EXPECT_TRUE(duration);
}

INSTANTIATE_TEST_SUITE_P(Signals18To25, EventSignalTest,
                         ::testing::Range(tesmar::kFirstEventSignal, tesmar::kSignalCount));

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
    EXPECT_FALSE(GetParam().failsOnly(v));
    EXPECT_EQ(v.Failures(), 1);
}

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
    measuring.Errors().dipDepth = 1.5;
    EXPECT_EQ(RecordLikeTheDipsPage(19), std::make_pair(false, true));
    measuring.Errors() = {};
    measuring.Errors().overvoltageFactor = -0.02;
    EXPECT_EQ(RecordLikeTheDipsPage(23), std::make_pair(false, true));
    measuring.Errors() = {};
    measuring.Errors().durationMs = 30;
    EXPECT_EQ(RecordLikeTheDipsPage(24), std::make_pair(true, false));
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
        EXPECT_NEAR(triangle.volts[k], 100 * std::sqrt(3.0), 1e-9);
        EXPECT_NEAR(star.harmonics[k][1], 5, 1e-9);
        EXPECT_NEAR(triangle.harmonics[k][1], 0, 1e-9);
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
