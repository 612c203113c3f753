/*
 * Signal numbers are turned into a steady three-phase output and, for the event signals, a dip or
 * overvoltage to play on it. The numbers come from the programme's tables; Calibrator keeps only
 * the selected index and works out both results from it at each call.
 */
#include "emulators/recorder/calibrator.h"

#include <cmath>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

using tesmar::kEventNominalVolts;

constexpr double kEventSignalFrequency = 50;

bool IsTriangleSignal(int signal) {
    return tesmar::PlaceOfSignal(signal).page == tesmar::SignalPage::Triangle;
}

}  // namespace

// Negative indexes are not caught here; Select keeps them out of the calibrator.
ThreePhaseOutput OutputOfSignal(int signal) {
    ThreePhaseOutput out;
    if (signal >= tesmar::kVoltageSignalCount) {
        out.frequency = kEventSignalFrequency;
        out.volts = {kEventNominalVolts, kEventNominalVolts, kEventNominalVolts};
        return out;
    }
    const tesmar::VoltageSignal& s = tesmar::kVoltageSignals[signal];
    out.frequency = s.frequency;
    // The angles the operator sets; the unbalanced signals' angles give their nominal factors.
    out.degrees = tesmar::kCalibratorSettings[signal].angle;
    // The triangle signals name line voltages; the calibrator sets the phase voltages under them.
    const double toPhase = IsTriangleSignal(signal) ? 1 / std::sqrt(3.0) : 1;
    // Line voltage is the square root of 3 times phase voltage in a balanced system, so 380 V
    // between lines becomes about 219.4 V per phase.
    for (int k = 0; k < kPhases; ++k) {
        out.volts[k] = s.voltage[k] * toPhase;
    }
    out.harmonics = tesmar::kHarmonicPatterns[s.harmonicPattern];
    return out;
}

// Depth is the part lost, not the part left: 30 percent of 220 V leaves 154 V.
VoltageEvent Dip(double depthPercent, double durationMs) {
    return {VoltageEvent::Kind::Dip, kEventNominalVolts * (1 - depthPercent / 100), durationMs};
}

VoltageEvent Overvoltage(double factor, double durationMs) {
    return {VoltageEvent::Kind::Overvoltage, kEventNominalVolts * factor, durationMs};
}

std::optional<VoltageEvent> EventOfSignal(int signal) {
    if (signal < tesmar::kFirstEventSignal || signal >= tesmar::kSignalCount) {
        return std::nullopt;
    }
    const tesmar::EventSignal& e = tesmar::kEventSignals[signal - tesmar::kFirstEventSignal];
    // The level means a percentage for a dip but a factor for an overvoltage, where 1.2 gives 264
    // V.
    return e.kind == tesmar::EventKind::Dip ? Dip(e.level, e.durationMs)
                                            : Overvoltage(e.level, e.durationMs);
}

bool Calibrator::IsSignal(int signal) {
    return signal >= 0 && signal < tesmar::kSignalCount;
}

bool Calibrator::Select(int signal) {
    if (!IsSignal(signal)) {
        return false;
    }
    signal_ = signal;
    return true;
}

}  // namespace emu
