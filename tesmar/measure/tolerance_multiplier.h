#pragma once

namespace tesmar {

// Scales every tolerance except the duration one: a primary verification is judged within
// 80 % of the normal tolerances. It is one program-wide value, read at each tolerance query,
// so choosing the kind of verification later changes the verdict of results already taken.
inline constexpr double kPrimaryToleranceMultiplier = 0.8;
inline constexpr double kPeriodicToleranceMultiplier = 1.0;

double ToleranceMultiplier();
void SetToleranceMultiplier(double multiplier);

}  // namespace tesmar
