/*
 * Splits INI text into a flat list of entries in one pass, carrying the current section forward
 * from its header. Repeated keys and sections are kept as they come, so judging duplicates is left
 * to the caller.
 */
#include "tesmar/registry/ini_file.h"

#include "tesmar/protocol/html_text.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {

std::vector<IniEntry> ParseIni(std::string_view text) {
    std::vector<IniEntry> entries;
    std::string section;
    int number = 0;
    for (const std::string_view line : TrimmedLines(text)) {
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // the file.
        ++number;
        const std::string where = "line " + std::to_string(number);
        if (line.empty() || line.starts_with(';') || line.starts_with('#')) {
            continue;
        }
        if (line.starts_with('[')) {
            if (!line.ends_with(']') || line.size() < 3) {
                throw RegistryError(where + ": a section header is written \"[name]\"");
            }
            section = TrimmedCellText(line.substr(1, line.size() - 2));
            continue;
        }
        // The first '=' splits the line: "a = b=c" gives key "a" and value "b=c". An empty value
        // is accepted, an empty key is not.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || TrimmedCellText(line.substr(0, equals)).empty()) {
            throw RegistryError(where + ": expected \"key = value\"");
        }
        if (section.empty()) {
            throw RegistryError(where + ": a setting before the first [section]");
        }
        entries.push_back({section, std::string(TrimmedCellText(line.substr(0, equals))),
                           std::string(TrimmedCellText(line.substr(equals + 1))), number});
    }
    return entries;
}

}  // namespace tesmar
