#pragma once

#include <random>

#include "emulators/recorder/three_phase_output.h"

namespace emu {

// Errors of the recorder under test, added to what it measures; all zero for a sound one.
struct MeasurementErrors {
    double frequency = 0;                             // Hz
    double k0u = 0;                                   // percentage points
    double k2u = 0;                                   // percentage points
    std::array<double, kPhases> voltagePercent{};     // % of the reading
    std::array<HarmonicFactors, kPhases> harmonic{};  // percentage points per order
    double dipDepth = 0;                              // percentage points of 220 V
    double overvoltageFactor = 0;                     // ratio to 220 V
    double durationMs = 0;
};

// The recorder's measuring side: ideal physics, then the injected errors, then a little noise
// of the size a sound recorder shows (well inside the tolerances once averaged).
class MeasuringUnit {
public:
    explicit MeasuringUnit(unsigned seed = 1) : random_(seed) {}

    MeasurementErrors& Errors() { return errors_; }
    void SetNoise(bool on) { noise_ = on; }
    bool Noise() const { return noise_; }

    Measured Take(const ThreePhaseOutput& output, Scheme scheme);
    // The event as the recorder registers it (errors apply; events carry no noise).
    VoltageEvent Take(const VoltageEvent& event) const;

private:
    double Jitter(double amplitude);

    MeasurementErrors errors_;
    bool noise_ = true;
    std::mt19937 random_;
};

}  // namespace emu
