#pragma once

#include "tesmar/measure/signal_programme.h"

// Which signals each table of the result dialog and the protocol covers.
namespace tesmar::signal_ranges {

inline constexpr int kLastFrequencySignal = 13;   // frequency is checked on signals 0..13
inline constexpr int kFirstUnbalanceSignal = 12;  // unbalance on signals 12..17
inline constexpr int kLastDipSignal = kFirstEventSignal + kDipCount - 1;  // dips 18..22
inline constexpr int kLastEventSignal = kSignalCount - 1;                 // overvoltages 23..25

}  // namespace tesmar::signal_ranges
