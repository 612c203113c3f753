#pragma once

#include <array>
#include <cstdint>

#include "tesmar/measure/accumulators.h"
#include "tesmar/measure/signal_programme.h"

namespace tesmar {

enum class VerificationKind : std::int32_t { Primary = 0, Periodic = 1 };

// The tolerance multiplier that goes with a kind of verification.
double ToleranceMultiplierFor(VerificationKind kind);

inline constexpr int kFrequencyAccumulators = 18;
inline constexpr int kUnbalanceAccumulators = 18;
inline constexpr int kDeviationAccumulators = 18;  // per phase
inline constexpr int kHarmonicAccumulators = kVoltageSignalCount * kHarmonicOrderCount;  // 702
inline constexpr int kDipAccumulators = kDipCount;                                       // 5
inline constexpr int kOvervoltageAccumulators = kOvervoltageCount;                       // 3
inline constexpr int kDurationAccumulators = kEventSignalCount;                          // 8

// The program-wide part of one verification run: connection and login state and every
// measured result. The results typed on the step pages are in StepResults.
struct VerificationRecord {
    bool protocolOutput = true;  // write the final protocol at Finish
    bool loggedIn = false;       // the recorder accepted `password`
    std::uint32_t password = 0;  // high 16 bits: digits 1-4 as a number; low 16 bits: digits 5-8
    std::int32_t serialNumber = -1;     // -1: no recorder identified yet
    bool portOpen = false;              // set once the serial port was opened; never cleared
    bool debug = false;                 // command-line "debug"
    bool simulator = false;             // command-line "imitator"
    std::int32_t modbusAddress = -1;    // -1 until the connection page is left
    std::int32_t returnPageIndex = -1;  // -1, or the wizard index of the failed manual page + 1
    VerificationKind kind = VerificationKind::Primary;

    // Indexed by signal index (see the accessors below); elements no signal uses stay unused.
    std::array<Frequency, kFrequencyAccumulators> frequency;
    std::array<K0u, kUnbalanceAccumulators> k0u;
    std::array<K2u, kUnbalanceAccumulators> k2u;
    std::array<std::array<KU, kHarmonicAccumulators>, kPhaseCount> harmonic;       // [phase][index]
    std::array<std::array<Phase, kDeviationAccumulators>, kPhaseCount> deviation;  // [phase][s]
    std::array<Collapse, kDipAccumulators> dip;
    std::array<Overvoltage, kOvervoltageAccumulators> overvoltage;
    std::array<Duration, kDurationAccumulators> duration;

    // Signals 0..17 by ascending nominal phase-A voltage; the protocol lists deviations so.
    std::array<std::int32_t, kVoltageSignalCount> voltageOrder{};

    // Starts reset, with the programme loaded.
    VerificationRecord();

    // Forgets the login and the recorder, and reloads every accumulator from the programme
    // (no samples, kept sample back at the nominal value). Done again when another recorder
    // is connected, so results of two recorders never mix.
    void Reset();

    // Element of a harmonic array for signal 0..17 and order 2..40.
    static int HarmonicIndex(int signal, int order);

    KU& HarmonicAt(int phase, int signal, int order);
    const KU& HarmonicAt(int phase, int signal, int order) const;

    // For signal 18..25: its dip (18..22) or overvoltage (23..25) accumulator, and its duration.
    ValueBase& EventLevel(int signal);
    const ValueBase& EventLevel(int signal) const;
    Duration& EventDuration(int signal);
    const Duration& EventDuration(int signal) const;
};

}  // namespace tesmar
