#pragma once

#include <array>

#include "tesmar/recorder/recorder_registers.h"

namespace emu {

inline constexpr int kPhases = 3;
inline constexpr int kHarmonicOrders = tesmar::kHarmonicCount;
using HarmonicFactors = std::array<double, kHarmonicOrders>;  // orders 2..40, % of fundamental

// What the calibrator puts on the recorder's inputs: three fundamental phasors (phase
// voltages, RMS) at one frequency, with the same harmonic factors on every phase.
struct ThreePhaseOutput {
    double frequency = 50;
    std::array<double, kPhases> volts{};
    std::array<double, kPhases> degrees{0, -120, 120};
    HarmonicFactors harmonics{};
};

// A dip or a temporary overvoltage played by the calibrator.
struct VoltageEvent {
    enum class Kind { Dip, Overvoltage };
    Kind kind = Kind::Dip;
    double volts = 0;  // residual voltage of a dip, maximum voltage of an overvoltage
    double durationMs = 0;
};

// How the recorder's inputs are wired, as register 674 tells it.
enum class Scheme { Star, Triangle };

// The quantities the recorder reports, in their own units (Hz, %, V).
struct Measured {
    double frequency = 0;
    double k0u = 0;
    double k2u = 0;
    std::array<double, kPhases>
        volts{};  // phase voltages in star, line voltages AB, BC, CA in triangle
    std::array<HarmonicFactors, kPhases> harmonics{};
};

}  // namespace emu
