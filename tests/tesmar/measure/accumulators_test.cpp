/*
 * Tests the accumulators that take samples against a nominal value and then give an error, a
 * tolerance and a verdict. Kind wraps each class in a factory, so one parameterised body can run
 * Init, AddSample and Passed through ValueBase. Init has to come first, because the nominal
 * decides how far off a sample is and, for some classes, which tolerance applies. The multiplier
 * is handed over with each question and is not stored. The plain tests further down check which
 * sample is kept, what Reset clears and how NaN is judged.
 */
#include "tesmar/measure/accumulators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {
namespace {

using Factory = std::unique_ptr<ValueBase> (*)();

// Each instantiation has the same signature, so its address fits Factory. The object is later
// deleted through ValueBase, which therefore needs a virtual destructor.
template <typename T>
std::unique_ptr<ValueBase> Make() {
    return std::make_unique<T>();
}

// Holds a factory and not an object, so each case starts with a fresh accumulator and no samples
// leak from one case to the next.
struct Kind {
    const char* name;
    Factory make;
};

const Kind kFrequency{"Frequency", Make<Frequency>};
const Kind kK0u{"K0u", Make<K0u>};
const Kind kK2u{"K2u", Make<K2u>};
const Kind kKU{"KU", Make<KU>};
const Kind kHarmonic{"Harmonic", Make<Harmonic>};
const Kind kPhase{"Phase", Make<Phase>};
const Kind kCollapse{"Collapse", Make<Collapse>};
const Kind kOvervoltage{"Overvoltage", Make<Overvoltage>};
const Kind kDuration{"Duration", Make<Duration>};

// One sample against one nominal value under one multiplier, and the expected verdict.
struct JudgeCase {
    Kind kind;
    double nominal;
    double sample;
    // Scales the tolerance, not the error: 0.02 Hz times 0.8 leaves 0.016 Hz. Duration ignores it.
    double multiplier;
    bool passes;
};

// GoogleTest prints the parameter of a failed case with this operator; without it the struct would
// appear as raw bytes. It must stay in the namespace of JudgeCase to be found.
std::ostream& operator<<(std::ostream& os, const JudgeCase& c) {
    return os << c.kind.name << " nominal " << c.nominal << " sample " << c.sample << " m "
              << c.multiplier;
}

class Verdict : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Verdict, FollowsToleranceAndMultiplier) {
    const JudgeCase c = GetParam();
    auto value = c.kind.make();
    value->Init(c.nominal);
    value->AddSample(c.sample);
    EXPECT_EQ(value->Passed(c.multiplier), c.passes);
}

// The cases sit on both sides of each limit, and the limit itself passes. For Phase at 220, a
// sample of 219.56 is off by -0.44, which is -0.2 % and passes; 219.5 is off by about -0.227 % and
// fails.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Verdict,
    ::testing::Values(
        // Frequency: 0.02 Hz, 0.016 Hz for a primary verification.
        JudgeCase{kFrequency, 50, 50.015, 0.8, true}, JudgeCase{kFrequency, 50, 50.015, 1.0, true},
        JudgeCase{kFrequency, 50, 50.018, 1.0, true}, JudgeCase{kFrequency, 50, 50.018, 0.8, false},
        JudgeCase{kFrequency, 50, 49.98, 1.0, true}, JudgeCase{kFrequency, 50, 49.979, 1.0, false},
        // The error is rounded before the comparison: 0.0204 counts as 0.020.
        JudgeCase{kFrequency, 50, 50.0204, 1.0, true},
        JudgeCase{kFrequency, 50, 50.0206, 1.0, false},
        // Phase: 0.2 % of nominal, 0.16 % for a primary verification.
        JudgeCase{kPhase, 100, 100.15, 0.8, true}, JudgeCase{kPhase, 100, 100.15, 1.0, true},
        JudgeCase{kPhase, 100, 100.18, 1.0, true}, JudgeCase{kPhase, 100, 100.18, 0.8, false},
        JudgeCase{kPhase, 220, 219.56, 1.0, true}, JudgeCase{kPhase, 220, 219.5, 1.0, false},
        // KU: relative from nominal 1 %, absolute below.
        JudgeCase{kKU, 5, 5.3, 1.0, false}, JudgeCase{kKU, 5, 5.3, 0.8, false},
        JudgeCase{kKU, 5, 5.25, 1.0, true}, JudgeCase{kKU, 5, 5.2, 0.8, true},
        JudgeCase{kKU, 0.05, 0.08, 0.8, true}, JudgeCase{kKU, 0.05, 0.08, 1.0, true},
        JudgeCase{kKU, 0.05, 0.095, 1.0, true}, JudgeCase{kKU, 0.05, 0.095, 0.8, false},
        JudgeCase{kKU, 0.95, 1.0, 1.0, true}, JudgeCase{kKU, 0.95, 1.001, 1.0, false},
        JudgeCase{kKU, 1, 1.05, 1.0, true}, JudgeCase{kKU, 1, 1.051, 1.0, false},
        JudgeCase{kKU, 0, 0.04, 0.8, true}, JudgeCase{kKU, 0, 0.041, 0.8, false},
        JudgeCase{kKU, 30, 31.5, 1.0, true}, JudgeCase{kKU, 30, 31.6, 1.0, false},
        JudgeCase{kHarmonic, 0.05, 0.095, 0.8, false}, JudgeCase{kHarmonic, 1, 1.05, 1.0, true},
        // Unbalance factors: 0.5 and 0.3 percentage points.
        JudgeCase{kK0u, 0, 0.5, 1.0, true}, JudgeCase{kK0u, 0, 0.4, 0.8, true},
        JudgeCase{kK0u, 0, 0.41, 0.8, false}, JudgeCase{kK2u, 3.144, 3.444, 1.0, true},
        JudgeCase{kK2u, 3.144, 2.9, 0.8, false},
        // Overvoltage factor: 0.01.
        JudgeCase{kOvervoltage, 1.3, 1.31, 1.0, true},
        JudgeCase{kOvervoltage, 1.3, 1.309, 0.8, false},
        // Dip depth: 1 percentage point.
        JudgeCase{kCollapse, 80, 81, 1.0, true}, JudgeCase{kCollapse, 80, 80.9, 0.8, false},
        // Duration: 10 ms below 20000 ms, 20 ms from there; never scaled.
        JudgeCase{kDuration, 1000, 1010, 0.8, true}, JudgeCase{kDuration, 1000, 1010, 1.0, true},
        JudgeCase{kDuration, 1000, 1011, 1.0, false}, JudgeCase{kDuration, 10, 0, 0.8, true},
        JudgeCase{kDuration, 20000, 20020, 0.8, true},
        JudgeCase{kDuration, 20000, 19979, 1.0, false},
        JudgeCase{kDuration, 59960, 59940, 0.8, true}));

struct ToleranceCase {
    Kind kind;
    double nominal;
    double multiplier;
    // In percent of the nominal when relative is true, otherwise in the unit of the quantity. For
    // KU the two forms meet at nominal 1, where 5 % is the same as 0.05.
    double tolerance;
    bool relative;
};

class ToleranceTable : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceTable, MatchesClassAndNominal) {
    const ToleranceCase c = GetParam();
    auto value = c.kind.make();
    // Tolerance and IsRelative need the nominal but no sample: KU, Harmonic and Duration choose
    // their limit by it.
    value->Init(c.nominal);
    EXPECT_DOUBLE_EQ(value->Tolerance(c.multiplier), c.tolerance)
        << c.kind.name << " " << c.nominal;
    EXPECT_EQ(value->IsRelative(), c.relative) << c.kind.name << " " << c.nominal;
}

INSTANTIATE_TEST_SUITE_P(Classes, ToleranceTable,
                         ::testing::Values(ToleranceCase{kFrequency, 50, 0.8, 0.016, false},
                                           ToleranceCase{kK0u, 3, 1.0, 0.5, false},
                                           ToleranceCase{kK2u, 3, 0.8, 0.24, false},
                                           ToleranceCase{kKU, 0.999, 1.0, 0.05, false},
                                           ToleranceCase{kKU, 1.0, 1.0, 5.0, true},
                                           ToleranceCase{kKU, 0.95, 0.8, 0.04, false},
                                           ToleranceCase{kKU, 1.0, 0.8, 4.0, true},
                                           ToleranceCase{kHarmonic, 0.95, 1.0, 0.05, false},
                                           ToleranceCase{kHarmonic, 1.0, 1.0, 5.0, true},
                                           ToleranceCase{kPhase, 100, 0.8, 0.16, true},
                                           ToleranceCase{kCollapse, 80, 0.8, 0.8, false},
                                           ToleranceCase{kOvervoltage, 1.3, 1.0, 0.01, false},
                                           ToleranceCase{kDuration, 10, 0.8, 10, false},
                                           ToleranceCase{kDuration, 1000, 1.0, 10, false},
                                           ToleranceCase{kDuration, 19999.9, 0.8, 10, false},
                                           ToleranceCase{kDuration, 20000, 0.8, 20, false},
                                           ToleranceCase{kDuration, 59960, 1.0, 20, false}));

// The sample and reset tests loop over this list, so a new accumulator class is covered by them
// once it is added here.
const std::vector<Kind> kAllKinds = {kFrequency, kK0u,      kK2u,         kKU,      kHarmonic,
                                     kPhase,     kCollapse, kOvervoltage, kDuration};

// At nominal 0 a Collapse starts with extreme 0 and so without error; the verdict must look at
// count as well, or an unmeasured value would pass.
TEST(Accumulator, WithoutSampleNeverPassesEvenAtNominalZero) {
    for (const Kind& kind : kAllKinds) {
        for (double nominal : {0.0, 1.0}) {
            auto value = kind.make();
            value->Init(nominal);
            for (const double m : {kPrimaryToleranceMultiplier, kPeriodicToleranceMultiplier}) {
                EXPECT_FALSE(value->Passed(m)) << kind.name << " after Init(" << nominal << ")";
            }
            // This sample has no error, so at nominal 1 a Reset that left it in place would show
            // up as a pass.
            value->AddSample(nominal);
            value->Reset();
            EXPECT_EQ(value->count, 0) << kind.name;
            for (const double m : {kPrimaryToleranceMultiplier, kPeriodicToleranceMultiplier}) {
                EXPECT_FALSE(value->Passed(m)) << kind.name << " after Reset";
            }
        }
    }
}

TEST(Accumulator, SampleAtNominalAfterResetPassesWithZeroError) {
    for (const Kind& kind : kAllKinds) {
        auto value = kind.make();
        value->Init(80);
        // 95 is outside the tolerance of each kind at nominal 80 and would stay the extreme if
        // Reset did not drop it. The nominal survives Reset, so no second Init is needed.
        value->AddSample(95);
        value->Reset();
        value->AddSample(80);
        EXPECT_EQ(value->count, 1) << kind.name;
        EXPECT_DOUBLE_EQ(value->Error(), 0) << kind.name;
        EXPECT_TRUE(value->Passed(kPeriodicToleranceMultiplier)) << kind.name;
    }
}

TEST(Accumulator, KeepsFarthestSampleAndTheEarlierOnATie) {
    Frequency f;
    f.Init(50);
    // The distances are 0.01, 0.015, 0.02 and 0.02. The last one only ties, so 50.02 stays, yet
    // count still goes up to 4.
    for (double x : {50.01, 49.985, 50.02, 49.98}) {
        f.AddSample(x);
    }
    EXPECT_EQ(f.count, 4);
    EXPECT_DOUBLE_EQ(f.extreme, 50.02);

    Phase u;  // relative distances tie as well
    u.Init(100);
    u.AddSample(100.1);
    u.AddSample(99.9);
    EXPECT_DOUBLE_EQ(u.extreme, 100.1);
}

TEST(Accumulator, ErrorIsSignedInTheClassUnit) {
    Frequency f;
    f.Init(50);
    f.AddSample(49.99);
    // The subtraction leaves a tiny binary remainder, hence the margin here; RoundedError(3)
    // removes it, which is why a sample right on the limit can pass.
    EXPECT_NEAR(f.Error(), -0.01, 1e-12);
    EXPECT_DOUBLE_EQ(f.RoundedError(3), -0.01);

    Phase u;
    u.Init(200);
    u.AddSample(199);
    EXPECT_DOUBLE_EQ(u.Error(), -0.5);  // percent of nominal
}

TEST(Accumulator, OneResultIsJudgedByTheMultiplierItIsAskedWithAndKeepsNone) {
    Frequency f;
    f.Init(50);
    // The error of 0.018 lies between the two limits, 0.016 and 0.02, so the answer has to change
    // with the multiplier.
    f.AddSample(50.018);
    EXPECT_TRUE(f.Passed(kPeriodicToleranceMultiplier));
    EXPECT_FALSE(f.Passed(kPrimaryToleranceMultiplier));
    EXPECT_TRUE(f.Passed(kPeriodicToleranceMultiplier))
        << "an earlier question left nothing behind";
}

// Comparisons with NaN are false, so Passed has to ask whether the error is within the tolerance.
// Asking whether it is beyond the tolerance and negating the answer would let NaN through.
TEST(Accumulator, NanNominalDoesNotPass) {
    Frequency f;
    f.Init(std::nan(""));
    f.AddSample(50);
    EXPECT_FALSE(f.Passed(kPeriodicToleranceMultiplier));
}

// Unlike the other kinds tested here, Collapse keeps the largest sample and not the one farthest
// from the nominal: 12.0 is 68 away from 80 but does not replace 79.5, while 80.4 does.
TEST(Collapse, StartsAtZeroAndKeepsTheDeepestSample) {
    Collapse dip;
    dip.Init(80);
    EXPECT_EQ(dip.extreme, 0);
    for (double x : {79.5, 12.0, 80.4}) {
        dip.AddSample(x);
    }
    EXPECT_DOUBLE_EQ(dip.extreme, 80.4);
    EXPECT_NEAR(dip.Error(), 0.4, 1e-12);
    EXPECT_TRUE(dip.Passed(kPeriodicToleranceMultiplier));

    dip.AddSample(20);  // nearer to zero: not kept although farther from 80
    EXPECT_DOUBLE_EQ(dip.extreme, 80.4);

    // Reset returns the extreme to its starting value but keeps the nominal, so the same dip can
    // be measured again.
    dip.Reset();
    EXPECT_EQ(dip.extreme, 0);
    EXPECT_EQ(dip.nominal, 80);
}

TEST(Harmonic, SettingUpForgetsItWasUsed) {
    Harmonic h;
    h.used = 1;
    h.Init(0.05);
    EXPECT_EQ(h.used, 0);
}

// Error and Passed work from count, extreme and nominal at the time of the call, so a result
// written from outside is judged like a sampled one. Here (99.9 - 100) / 100 gives -0.1 %, inside
// 0.2 %.
TEST(Accumulator, SimulatorMayWriteCountAndExtremeDirectly) {
    Phase u;
    u.Init(100);
    // Needed along with extreme: with count 0 the verdict would be a fail whatever the extreme
    // holds.
    u.count = 1;
    u.extreme = 99.9;
    EXPECT_NEAR(u.Error(), -0.1, 1e-9);
    EXPECT_TRUE(u.Passed(kPeriodicToleranceMultiplier));
}

}  // namespace
}  // namespace tesmar
