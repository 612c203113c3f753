#include "emulators/recorder/measurement.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

using Phasor = std::complex<double>;
using Phasors = std::array<Phasor, kPhases>;

Phasor Polar(double magnitude, double degrees) {
    return std::polar(magnitude, degrees * std::numbers::pi / 180);
}

// Phasors of harmonic order n: the n-th harmonic of each phase turns n times as fast, so its
// angle is n times the fundamental's (orders divisible by 3 are in phase on all three).
Phasors HarmonicPhasors(const ThreePhaseOutput& out, int order, double factorPercent) {
    Phasors p;
    for (int k = 0; k < kPhases; ++k) {
        p[k] = Polar(out.volts[k] * factorPercent / 100, out.degrees[k] * order);
    }
    return p;
}

Phasors LineVoltages(const Phasors& phase) {
    return {phase[0] - phase[1], phase[1] - phase[2], phase[2] - phase[0]};
}

Phasors ChannelVoltages(const Phasors& phase, Scheme scheme) {
    return scheme == Scheme::Triangle ? LineVoltages(phase) : phase;
}

// Zero- and negative-sequence magnitudes as percentages of the positive sequence.
void SetUnbalance(const Phasors& v, Measured& m) {
    const Phasor a = Polar(1, 120);
    const Phasor zero = (v[0] + v[1] + v[2]) / 3.0;
    const Phasor positive = (v[0] + a * v[1] + a * a * v[2]) / 3.0;
    const Phasor negative = (v[0] + a * a * v[1] + a * v[2]) / 3.0;
    const double base = std::abs(positive);
    m.k0u = base > 0 ? std::abs(zero) / base * 100 : 0;
    m.k2u = base > 0 ? std::abs(negative) / base * 100 : 0;
}

}  // namespace

Measured Measure(const ThreePhaseOutput& out, Scheme scheme) {
    Phasors phase;
    for (int k = 0; k < kPhases; ++k) {
        phase[k] = Polar(out.volts[k], out.degrees[k]);
    }
    const Phasors channel = ChannelVoltages(phase, scheme);

    Measured m;
    m.frequency = out.frequency;
    for (int k = 0; k < kPhases; ++k) {
        m.volts[k] = std::abs(channel[k]);
    }
    SetUnbalance(channel, m);
    for (int i = 0; i < kHarmonicOrders; ++i) {
        const int order = tesmar::kFirstHarmonicOrder + i;
        const Phasors h = ChannelVoltages(HarmonicPhasors(out, order, out.harmonics[i]), scheme);
        for (int k = 0; k < kPhases; ++k) {
            m.harmonics[k][i] = m.volts[k] > 0 ? std::abs(h[k]) / m.volts[k] * 100 : 0;
        }
    }
    return m;
}

}  // namespace emu
