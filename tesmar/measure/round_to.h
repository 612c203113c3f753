#pragma once

namespace tesmar {

// Rounds half away from zero to `decimals` places (negative: to tens, hundreds, ...).
// Every printed error and every pass decision goes through this one rule.
double RoundTo(double x, int decimals);

}  // namespace tesmar
