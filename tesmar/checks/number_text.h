#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesmar {

// White space at both ends removed (the C locale's white-space characters).
std::string Trimmed(std::string_view text);

// An operator's typed text read as a number: trimmed, converted with the C library's decimal
// conversion in the C locale whatever the desktop's locale; characters after a non-zero number
// are ignored, a zero must be the whole text. Empty, unreadable or overflowing texts give nothing.
std::optional<double> TextToNumber(std::string_view text);

}  // namespace tesmar
