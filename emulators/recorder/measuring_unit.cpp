/*
 * Turns ideal measurements into those of an imperfect recorder: Measure gives the exact values,
 * then the configured errors and random noise are added, with results held at zero where a
 * negative one would make no sense.
 */
#include "emulators/recorder/measuring_unit.h"

#include <algorithm>

#include "emulators/recorder/measurement.h"

namespace emu {
namespace {

constexpr double kFrequencyNoiseHz = 0.002;
constexpr double kVoltageNoiseFraction = 0.0002;
constexpr double kUnbalanceNoise = 0.02;
constexpr double kHarmonicNoise = 0.01;
constexpr double kHarmonicNoiseFraction = 0.002;

}  // namespace

double MeasuringUnit::Jitter(double amplitude) {
    // With noise off nothing is drawn, so the random sequence does not advance.
    if (!noise_) {
        return 0;
    }
    return std::uniform_real_distribution<double>(-amplitude, amplitude)(random_);
}

Measured MeasuringUnit::Take(const ThreePhaseOutput& output, Scheme scheme) {
    Measured m = Measure(output, scheme);
    m.frequency += errors_.frequency + Jitter(kFrequencyNoiseHz);
    m.k0u = std::max(0.0, m.k0u + errors_.k0u + Jitter(kUnbalanceNoise));
    m.k2u = std::max(0.0, m.k2u + errors_.k2u + Jitter(kUnbalanceNoise));
    for (int k = 0; k < kPhases; ++k) {
        // The error is relative: 0.5 % on 220 V gives 221.1 V before noise.
        m.volts[k] *= 1 + errors_.voltagePercent[k] / 100 + Jitter(kVoltageNoiseFraction);
        for (int i = 0; i < kHarmonicOrders; ++i) {
            double& h = m.harmonics[k][i];
            // Noise grows with the harmonic: at 5 % it is within 0.01 + 5 * 0.002 = 0.02 points.
            const double noise = Jitter(kHarmonicNoise + h * kHarmonicNoiseFraction);
            h = std::max(0.0, h + errors_.harmonic[k][i] + noise);
        }
    }
    return m;
}

VoltageEvent MeasuringUnit::Take(const VoltageEvent& event) const {
    using tesmar::kEventNominalVolts;
    VoltageEvent seen = event;
    if (event.kind == VoltageEvent::Kind::Dip) {
        // A deeper dip leaves less residual voltage.
        seen.volts -= errors_.dipDepth / 100 * kEventNominalVolts;
    } else {
        seen.volts += errors_.overvoltageFactor * kEventNominalVolts;
    }
    seen.volts = std::max(0.0, seen.volts);
    seen.durationMs = std::max(0.0, seen.durationMs + errors_.durationMs);
    return seen;
}

}  // namespace emu
