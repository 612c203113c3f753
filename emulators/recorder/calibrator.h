#pragma once

#include <optional>

#include "emulators/recorder/three_phase_output.h"

namespace emu {

// The calibrator's output for test signal 0..25 of the programme: signals 0..17 as steady
// three-phase voltages, signals 18..25 as 220 V 50 Hz on which their dip or overvoltage is played.
ThreePhaseOutput OutputOfSignal(int signal);
std::optional<VoltageEvent> EventOfSignal(int signal);

// A dip of `depthPercent` of 220 V, or an overvoltage of `factor` times 220 V.
VoltageEvent Dip(double depthPercent, double durationMs);
VoltageEvent Overvoltage(double factor, double durationMs);

// The simulated calibrator: outputs one test signal at a time.
class Calibrator {
public:
    static bool IsSignal(int signal);

    // Returns false (and keeps the current signal) for an index outside 0..25.
    bool Select(int signal);
    int Selected() const { return signal_; }
    ThreePhaseOutput Output() const { return OutputOfSignal(signal_); }
    std::optional<VoltageEvent> Event() const { return EventOfSignal(signal_); }

private:
    int signal_ = 0;
};

}  // namespace emu
