#pragma once

#include <cstdarg>
#include <string>

namespace tesmar {

// printf-style formatting that always uses the C locale, so decimal points stay points even
// when the desktop session runs with a locale that writes commas.
[[gnu::format(printf, 1, 2)]] std::string FormatC(const char* format, ...);
std::string FormatCv(const char* format, std::va_list args);

}  // namespace tesmar
