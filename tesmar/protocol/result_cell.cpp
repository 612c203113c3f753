/*
 * Formats a measured error and a tolerance as table text, so that the tables using it round and
 * highlight alike.
 */
#include "tesmar/protocol/result_cell.h"

#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/html_text.h"

namespace tesmar {

double ShownError(const ValueBase& value) {
    const double error = value.RoundedError(3);
    // Negative zero compares equal to zero, so -0.0002, rounded to -0.0, is replaced by a plain
    // 0.0.
    return error == 0 ? 0.0 : error;
}

std::string ResultCell(const ValueBase& value, double multiplier) {
    const std::string error = FormatC("%.03f", ShownError(value));
    return value.Passed(multiplier) ? error : Highlighted(error);
}

std::string Highlighted(const std::string& text) {
    return std::string(kHighlightOpen) + text + std::string(kHighlightClose);
}

std::string ToleranceText(double tolerance, ToleranceStyle style) {
    return FormatC(style == ToleranceStyle::PlusMinus ? "± %.03f" : "%.03f", tolerance);
}

}  // namespace tesmar
