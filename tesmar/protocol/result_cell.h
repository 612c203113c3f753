#pragma once

#include <string>

#include "tesmar/measure/value_base.h"

namespace tesmar {

// The error as the tables print it: rounded to 3 decimals, and a zero is always "0.000", never
// the "-0.000" that rounding a small negative error would otherwise print.
double ShownError(const ValueBase& value);

// The error of an accumulator as its table cell shows it: rounded to 3 decimals, highlighted in
// yellow when the accumulator does not pass within its tolerance scaled by `multiplier` (which
// includes having no sample at all).
std::string ResultCell(const ValueBase& value, double multiplier);

// A text highlighted like a failed result, for cells that stand in for a missing result.
std::string Highlighted(const std::string& text);

// The result dialog shows a tolerance as a plain number, the protocol with "± " in front.
enum class ToleranceStyle { Plain, PlusMinus };
std::string ToleranceText(double tolerance, ToleranceStyle style);

}  // namespace tesmar
