#include "tesmar/recorder/simulated_results.h"

#include <cstdlib>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {

namespace {

constexpr int kFrequencySignals = 14;      // 0..13
constexpr int kFirstUnbalanceSignal = 12;  // 12..17

// The results are drawn at start-up, before the kind of verification is chosen, so they spread
// around the normal tolerances: a few fail whichever kind is chosen later, more for a primary one.
void Simulate(ValueBase& value, const SimulatedDraw& draw) {
    const double direction = value.IsRelative() ? -100.0 : 1.0;
    const double spread = value.Tolerance(kPeriodicToleranceMultiplier) * 1.001;
    const int r = draw();
    value.count += 1;
    value.extreme = value.nominal + r * spread / kSimulatedDrawMax / direction;
}

}  // namespace

int CLibraryDraw() {
    // glibc's RAND_MAX is 2^31 - 1; the high bits keep the 15-bit range the samples are made for.
    return std::rand() / (RAND_MAX / (kSimulatedDrawMax + 1) + 1);
}

void FillSimulatedResults(VerificationRecord& record, const SimulatedDraw& draw) {
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        for (auto& phase : record.deviation) {
            Simulate(phase[static_cast<std::size_t>(s)], draw);
        }
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                Simulate(record.HarmonicAt(phase, s, order), draw);
            }
        }
    }
    for (int s = 0; s < kFrequencySignals; ++s) {
        Simulate(record.frequency[static_cast<std::size_t>(s)], draw);
    }
    for (int s = kFirstUnbalanceSignal; s < kVoltageSignalCount; ++s) {
        Simulate(record.k0u[static_cast<std::size_t>(s)], draw);
        Simulate(record.k2u[static_cast<std::size_t>(s)], draw);
    }
    for (int i = 0; i < kEventSignalCount; ++i) {
        const int signal = kVoltageSignalCount + i;
        Simulate(record.EventLevel(signal), draw);
        Simulate(record.EventDuration(signal), draw);
    }
}

}  // namespace tesmar
