#include "emulators/recorder/calibrator.h"

#include <cmath>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

using recorder_map::kEventReferenceVolts;

constexpr double kEventSignalFrequency = 50;
constexpr std::array<double, kPhases> kSymmetric = {0, -120, 120};

// Phase angles the operator sets for each voltage signal; the unbalanced signals 12..17 get
// the angles that give their nominal unbalance factors.
constexpr std::array<std::array<double, kPhases>, tesmar::kVoltageSignalCount> kAngles = {{
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    kSymmetric,
    {0, -125.4, 114.6},
    {0, -130, 124},
    {0, -102.5, 137.5},
    {0, -94.57, 120},
    {0, -120, 86.44},
    {0, -156.11, 131.534},
}};

bool IsTriangleSignal(int signal) {
    return tesmar::PlaceOfSignal(signal).page == tesmar::SignalPage::Triangle;
}

}  // namespace

ThreePhaseOutput OutputOfSignal(int signal) {
    ThreePhaseOutput out;
    if (signal >= tesmar::kVoltageSignalCount) {
        out.frequency = kEventSignalFrequency;
        out.volts = {kEventReferenceVolts, kEventReferenceVolts, kEventReferenceVolts};
        return out;
    }
    const tesmar::VoltageSignal& s = tesmar::kVoltageSignals[signal];
    out.frequency = s.frequency;
    out.degrees = kAngles[signal];
    // The triangle signals name line voltages; the calibrator sets the phase voltages under them.
    const double toPhase = IsTriangleSignal(signal) ? 1 / std::sqrt(3.0) : 1;
    for (int k = 0; k < kPhases; ++k) {
        out.volts[k] = s.voltage[k] * toPhase;
    }
    out.harmonics = tesmar::kHarmonicPatterns[s.harmonicPattern];
    return out;
}

VoltageEvent Dip(double depthPercent, double durationMs) {
    return {VoltageEvent::Kind::Dip, kEventReferenceVolts * (1 - depthPercent / 100), durationMs};
}

VoltageEvent Overvoltage(double factor, double durationMs) {
    return {VoltageEvent::Kind::Overvoltage, kEventReferenceVolts * factor, durationMs};
}

std::optional<VoltageEvent> EventOfSignal(int signal) {
    if (signal < tesmar::kFirstEventSignal || signal >= tesmar::kSignalCount) {
        return std::nullopt;
    }
    const tesmar::EventSignal& e = tesmar::kEventSignals[signal - tesmar::kFirstEventSignal];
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
