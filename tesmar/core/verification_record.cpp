/*
 * Loads the accumulators with the programme's nominal values and finds the one that belongs to a
 * signal. Voltage signals 0 to 17 index their arrays directly, harmonics sit in one flat array per
 * phase, and event signals 18 to 25 are shifted to start at zero.
 */
#include "tesmar/core/verification_record.h"

#include <algorithm>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {

double ToleranceMultiplierFor(VerificationKind kind) {
    return kind == VerificationKind::Primary ? kPrimaryToleranceMultiplier
                                             : kPeriodicToleranceMultiplier;
}

VerificationRecord::VerificationRecord() {
    Reset();
}

// The output choice, port and command-line flags, Modbus address, return page and kind survive a
// reset; a caller that wants them changed must do so itself.
void VerificationRecord::Reset() {
    loggedIn = false;
    password = 0;
    serialNumber = -1;

    for (int s = 0; s < kVoltageSignalCount; ++s) {
        const VoltageSignal& signal = kVoltageSignals[s];
        frequency[s].Init(signal.frequency);
        k0u[s].Init(signal.k0u);
        k2u[s].Init(signal.k2u);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            deviation[phase][s].Init(signal.voltage[phase]);
            deviation[phase][s].deviation = signal.deviation[phase];
            for (int n = kFirstHarmonicOrder; n <= kLastHarmonicOrder; ++n) {
                HarmonicAt(phase, s, n).Init(NominalHarmonicFactor(s, n));
            }
        }
    }
    for (int i = 0; i < kEventSignalCount; ++i) {
        const int signal = kFirstEventSignal + i;
        EventLevel(signal).Init(kEventSignals[i].level);
        EventDuration(signal).Init(kEventSignals[i].durationMs);
    }

    const auto order = VoltageOrder();
    std::copy(order.begin(), order.end(), voltageOrder.begin());
}

// Signal 1, order 5 gives 1 * 39 + (5 - 2) = 42. An order above 40 runs into the next signal's
// elements, which at() does not catch, so callers must keep to 2..40.
int VerificationRecord::HarmonicIndex(int signal, int order) {
    return signal * kHarmonicOrderCount + (order - kFirstHarmonicOrder);
}

KU& VerificationRecord::HarmonicAt(int phase, int signal, int order) {
    return harmonic.at(phase).at(HarmonicIndex(signal, order));
}

const KU& VerificationRecord::HarmonicAt(int phase, int signal, int order) const {
    return harmonic.at(phase).at(HarmonicIndex(signal, order));
}

ValueBase& VerificationRecord::EventLevel(int signal) {
    const int item = signal - kFirstEventSignal;
    // Signal 24 is item 6, which is past the 5 dips and so overvoltage element 1.
    if (item < kDipCount) {
        return dip.at(item);
    }
    return overvoltage.at(item - kDipCount);
}

const ValueBase& VerificationRecord::EventLevel(int signal) const {
    return const_cast<VerificationRecord*>(this)->EventLevel(signal);
}

Duration& VerificationRecord::EventDuration(int signal) {
    return duration.at(signal - kFirstEventSignal);
}

const Duration& VerificationRecord::EventDuration(int signal) const {
    return duration.at(signal - kFirstEventSignal);
}

}  // namespace tesmar
