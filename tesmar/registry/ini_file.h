#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// One "key = value" line of an INI text, with its section and line number.
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
    int line = 0;
};

// Reads "[section]" headers and "key = value" lines; blank lines and lines starting with ';' or
// '#' are comments. Keys and values are trimmed; a value runs to the end of its line. A line that
// is neither, or a setting before the first section, is refused with a RegistryError naming the
// line.
std::vector<IniEntry> ParseIni(std::string_view text);

}  // namespace tesmar
