#pragma once

#include <functional>

#include "tesmar/core/verification_record.h"

namespace tesmar {

// The largest number a draw of the simulator yields; draws run from 0 to this.
inline constexpr int kSimulatedDrawMax = 32767;

// One pseudo-random number from 0 to kSimulatedDrawMax.
using SimulatedDraw = std::function<int()>;

// The C library's generator, brought to the simulator's range whatever the library's RAND_MAX.
int CLibraryDraw();

// Gives every accumulator a measurement run can fill one simulated sample, drawing exactly one
// number per accumulator in a fixed order: deviations and harmonics of signals 0-17 signal by
// signal, frequencies 0-13, unbalance factors 12-17, then each event signal's level and duration.
// A sample lies within 1.001 tolerances of the nominal value: above it for absolute quantities,
// below it for relative ones.
void FillSimulatedResults(VerificationRecord& record, const SimulatedDraw& draw);

}  // namespace tesmar
