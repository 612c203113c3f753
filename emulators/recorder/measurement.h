#pragma once

#include "emulators/recorder/three_phase_output.h"

namespace emu {

// What an ideal recorder measures from the calibrator's output: voltages of the scheme
// (line voltages from the phasors in triangle), unbalance factors from the symmetrical
// components, and harmonic factors per channel.
Measured Measure(const ThreePhaseOutput& output, Scheme scheme);

}  // namespace emu
