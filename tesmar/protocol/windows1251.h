#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// The protocol files are Windows-1251 HTML. Converts UTF-8 HTML text to those bytes; a character
// that code page cannot hold becomes a numeric character reference, and a malformed UTF-8 byte
// the replacement character's reference, so nothing typed is lost or silently altered.
std::string HtmlToWindows1251(std::string_view utf8);

}  // namespace tesmar
