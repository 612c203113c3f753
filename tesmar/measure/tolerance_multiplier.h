#pragma once

namespace tesmar {

// Scales every tolerance except the duration one: a primary verification is judged within
// 80 % of the normal tolerances. The kind of verification decides it, and every tolerance query
// is handed the multiplier of the kind it judges for; nothing holds one program-wide.
inline constexpr double kPrimaryToleranceMultiplier = 0.8;
inline constexpr double kPeriodicToleranceMultiplier = 1.0;

}  // namespace tesmar
