/*
 * Turns raw register reads into pass or fail flags, so that a test can compare the emulated
 * recorder with a programme signal in one call. JudgeSignal fetches blocks through a reader the
 * caller supplies, sums each quantity over the reads, divides by their number and hands each mean
 * to Judge together with its nominal value. JudgeEvent takes a block already read and decodes two
 * of its words before judging them the same way. Nothing is kept between calls, and a missing
 * answer shows up as failed flags, not as an error.
 */
#pragma once

// Judges what the recorder reports for a test signal the way the wizard's pages do: the mean of
// 15 reads of each block against the programme's nominal values, with the wizard's accumulators.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "emulators/recorder/three_phase_output.h"
#include "tesmar/measure/accumulators.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/recorder/recorder_registers.h"

namespace emu::testing {

// The narrower tolerances of a primary verification, which the emulator's signals must meet.
inline constexpr double kPrimary = tesmar::kPrimaryToleranceMultiplier;

// Every flag starts as false, so a quantity that was not judged counts as failed.
struct Verdict {
    bool frequency = false;
    bool k0u = false;
    bool k2u = false;
    std::array<bool, kPhases> voltage{};
    std::array<std::array<bool, kHarmonicOrders>, kPhases> harmonic{};

    int Failures() const {
        // Each negated bool adds 0 or 1. A default Verdict therefore gives 3 plus, for each phase,
        // 1 for the voltage and kHarmonicOrders for the harmonics.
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

// Reads `count` measured registers from `first`.
using MeasuredReader = std::function<std::vector<std::uint16_t>(std::uint16_t, std::uint16_t)>;

// Accumulator needs Init, AddSample and Passed. A fresh one is made for each call, so it sees just
// this one sample, which is the mean already worked out by the caller.
template <typename Accumulator>
bool Judge(double nominal, double sample, double multiplier) {
    Accumulator a;
    a.Init(nominal);
    a.AddSample(sample);
    return a.Passed(multiplier);
}

// The signal indexes kVoltageSignals directly, so it must be a valid index of that table.
inline Verdict JudgeSignal(int signal, const MeasuredReader& read, double multiplier) {
    constexpr int kReads = 15;
    double f = 0, k0 = 0, k2 = 0;
    std::array<double, kPhases> u{};
    std::array<std::array<double, kHarmonicOrders>, kPhases> h{};
    for (int r = 0; r < kReads; ++r) {
        for (int k = 0; k < kPhases; ++k) {
            const auto block = read(tesmar::kRegHarmonicsPhases[k], tesmar::kHarmonicCount);
            // A short or empty block adds nothing for the orders it lacks, and the bound keeps the
            // index inside both arrays.
            for (int i = 0; i < kHarmonicOrders && i < static_cast<int>(block.size()); ++i) {
                h[k][i] += block[i] / 100.0;
            }
        }
        const auto main = read(tesmar::kRegMainBlock, tesmar::kMainBlockCount);
        // The main block counts only when complete. The sums are still divided by 15, so a lost
        // read pulls the mean down: 14 reads of 5000 and one empty one give 700 / 15 = 46.67
        // instead of 50.
        if (main.size() == tesmar::kMainBlockCount) {
            f += main[tesmar::kMainWordFrequency] / 100.0;
            k0 += main[tesmar::kMainWordK0u] / 100.0;
            k2 += main[tesmar::kMainWordK2u] / 100.0;
            for (int k = 0; k < kPhases; ++k) {
                // The phase voltages lie in consecutive words, in hundredths like the other
                // values.
                u[k] += main[tesmar::kMainWordVoltageA + k] / 100.0;
            }
        }
    }

    const tesmar::VoltageSignal& nominal = tesmar::kVoltageSignals[signal];
    Verdict v;
    v.frequency = Judge<tesmar::Frequency>(nominal.frequency, f / kReads, multiplier);
    v.k0u = Judge<tesmar::K0u>(nominal.k0u, k0 / kReads, multiplier);
    v.k2u = Judge<tesmar::K2u>(nominal.k2u, k2 / kReads, multiplier);
    for (int k = 0; k < kPhases; ++k) {
        v.voltage[k] = Judge<tesmar::Phase>(nominal.voltage[k], u[k] / kReads, multiplier);
        for (int i = 0; i < kHarmonicOrders; ++i) {
            // Index 0 holds order kFirstHarmonicOrder, so the offset turns an array index into the
            // order the programme expects.
            const double factor =
                tesmar::NominalHarmonicFactor(signal, i + tesmar::kFirstHarmonicOrder);
            v.harmonic[k][i] = Judge<tesmar::KU>(factor, h[k][i] / kReads, multiplier);
        }
    }
    return v;
}

// The first event of an event block judged against event signal 18..25: whether it is of the
// signal's kind, and whether its level and its duration pass.
struct EventVerdict {
    bool kind = false;
    bool level = false;
    bool duration = false;
};

inline EventVerdict JudgeEvent(int signal, const std::vector<std::uint16_t>& block,
                               double multiplier) {
    EventVerdict v;
    // Both words are needed; a shorter block leaves all three flags false.
    if (block.size() < 2) {
        return v;
    }
    const tesmar::EventSignal& e = tesmar::kEventSignals[signal - tesmar::kFirstEventSignal];
    // Word 1 carries the voltage together with the kind bits, so the mask must strip those bits
    // before scaling. Word 0 gives the duration in the same manner.
    const double volts = (block[1] & tesmar::kEventValueMask) * tesmar::kEventVoltsPerUnit;
    v.duration = Judge<tesmar::Duration>(
        e.durationMs, (block[0] & tesmar::kEventValueMask) * tesmar::kEventMillisecondsPerUnit,
        multiplier);
    // The expected kind, not the bit in the block, selects the formula, so the level is judged
    // even when the kind is wrong. A dip is judged by its depth in percent and an overvoltage by
    // its ratio: 70 % of nominal is a depth of 30, while 120 % is a ratio of 1.2.
    if (e.kind == tesmar::EventKind::Dip) {
        v.kind = (block[1] & tesmar::kEventDipBit) != 0;
        v.level = Judge<tesmar::Collapse>(
            e.level, (tesmar::kEventNominalVolts - volts) / tesmar::kEventNominalVolts * 100,
            multiplier);
    } else {
        v.kind = (block[1] & tesmar::kEventOvervoltageBit) != 0;
        v.level =
            Judge<tesmar::Overvoltage>(e.level, volts / tesmar::kEventNominalVolts, multiplier);
    }
    return v;
}

}  // namespace emu::testing
