/*
 * Feeds FillSimulatedResults known draws and checks where they end up. A counting draw gives
 * successive numbers, and DrawOf inverts the sample formula to recover from a stored value the
 * number that made it, so the order of filling becomes visible. Draws fixed at the maximum then
 * show which accumulators stay empty and how far a sample can lie from nominal. The last test
 * checks the range of the C library draw.
 */
#include "tesmar/recorder/simulated_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {
namespace {

// Draws 0, 1, 2, ... so that each accumulator's sample tells at which draw it was made.
struct CountingDraw {
    // After a fill this equals the number of draws made, which the order test compares with the
    // expected total.
    int next = 0;
    int operator()() { return next++; }
};

// The draw that made an accumulator's sample, read back from the sample itself. The samples are
// drawn before the kind is chosen, around the normal (periodic) tolerances.
int DrawOf(const ValueBase& value) {
    // A relative quantity has its tolerance in percent and is sampled below nominal, hence -100;
    // an absolute one is sampled above it in its own unit. Rounding then absorbs floating-point
    // error. It works only while the accumulator holds a single sample, because extreme is then
    // that sample.
    const double direction = value.IsRelative() ? -100.0 : 1.0;
    return static_cast<int>(
        std::lround((value.extreme - value.nominal) * direction * kSimulatedDrawMax /
                    (value.Tolerance(kPeriodicToleranceMultiplier) * 1.001)));
}

TEST(SimulatedResultsTest, DrawsOneNumberPerAccumulatorInTheFixedOrder) {
    VerificationRecord record;
    CountingDraw counter;
    // The reference wrapper keeps the counting in this object; a copied functor would leave
    // counter.next at 0.
    FillSimulatedResults(record, std::ref(counter));

    // Three deviations, then three phases for each harmonic order. 18 such signals use draws 0 to
    // 2159; 14 frequencies, 6 pairs of sequences and 8 pairs of level and duration bring the total
    // to 2202.
    constexpr int kPerVoltageSignal = 3 + 3 * kHarmonicOrderCount;  // 120
    const struct {
        const char* name;
        const ValueBase& value;
        int draw;
    } cases[] = {
        {"deviation A of signal 0", record.deviation[0][0], 0},
        {"deviation C of signal 0", record.deviation[2][0], 2},
        {"harmonic A order 2 of signal 0", record.HarmonicAt(0, 0, 2), 3},
        {"harmonic B order 2 of signal 0", record.HarmonicAt(1, 0, 2), 4},
        {"harmonic A order 3 of signal 0", record.HarmonicAt(0, 0, 3), 6},
        {"deviation B of signal 1", record.deviation[1][1], kPerVoltageSignal + 1},
        {"harmonic C order 40 of signal 17", record.HarmonicAt(2, 17, 40),
         18 * kPerVoltageSignal - 1},
        {"frequency 0", record.frequency[0], 18 * kPerVoltageSignal},
        {"frequency 13", record.frequency[13], 18 * kPerVoltageSignal + 13},
        {"zero sequence 12", record.k0u[12], 18 * kPerVoltageSignal + 14},
        {"negative sequence 12", record.k2u[12], 18 * kPerVoltageSignal + 15},
        {"negative sequence 17", record.k2u[17], 18 * kPerVoltageSignal + 25},
        {"dip of signal 18", record.EventLevel(18), 18 * kPerVoltageSignal + 26},
        {"duration of signal 18", record.EventDuration(18), 18 * kPerVoltageSignal + 27},
        {"overvoltage of signal 25", record.EventLevel(25), 18 * kPerVoltageSignal + 40},
        {"duration of signal 25", record.EventDuration(25), 18 * kPerVoltageSignal + 41},
    };
    for (const auto& c : cases) {
        // An untouched accumulator also reads back as draw 0, so the count is what proves that the
        // first one was filled.
        EXPECT_EQ(c.value.count, 1) << c.name;
        EXPECT_EQ(DrawOf(c.value), c.draw) << c.name;
    }
    EXPECT_EQ(counter.next, 18 * kPerVoltageSignal + 42) << "one draw per accumulator";
}

TEST(SimulatedResultsTest, LeavesAccumulatorsNoSignalMeasuresUntouched) {
    VerificationRecord record;
    FillSimulatedResults(record, [] { return kSimulatedDrawMax; });
    // The maximum draw would move any sample off nominal, so equality below means none was added.
    // The casts give the list one element type.
    for (const ValueBase* untouched : {static_cast<const ValueBase*>(&record.frequency[14]),
                                       static_cast<const ValueBase*>(&record.frequency[17]),
                                       static_cast<const ValueBase*>(&record.k0u[11]),
                                       static_cast<const ValueBase*>(&record.k2u[0])}) {
        EXPECT_EQ(untouched->count, 0);
        EXPECT_EQ(untouched->extreme, untouched->nominal);
    }
}

TEST(SimulatedResultsTest, SamplesLieWithinATenthOfAPercentBeyondTheTolerance) {
    VerificationRecord record;
    FillSimulatedResults(record, [] { return kSimulatedDrawMax; });
    // The largest draw puts an absolute quantity 1.001 tolerances above its nominal value and a
    // relative one the same share below it.
    EXPECT_NEAR(record.frequency[0].extreme - record.frequency[0].nominal,
                record.frequency[0].Tolerance(kPeriodicToleranceMultiplier) * 1.001, 1e-9);
    const Phase& deviation = record.deviation[0][0];
    EXPECT_NEAR(deviation.extreme - deviation.nominal,
                -deviation.Tolerance(kPeriodicToleranceMultiplier) * 1.001 / 100, 1e-9);
    // Checks the direction on its own: with a zero tolerance the comparison above would pass
    // without any shift.
    EXPECT_LT(deviation.extreme, deviation.nominal);
}

TEST(SimulatedResultsTest, TheCLibraryDrawStaysInTheSimulatorsRange) {
    // A fixed seed makes the sequence repeatable on a given C library.
    std::srand(7);
    for (int i = 0; i < 10'000; ++i) {
        const int r = CLibraryDraw();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kSimulatedDrawMax);
    }
}

}  // namespace
}  // namespace tesmar
