/*
 * Reads a file as raw bytes and cuts such a text into lines, without converting its encoding.
 */
#include "tesmar/registry/text_file.h"

#include <fstream>
#include <ios>
#include <iterator>

#include "tesmar/protocol/html_text.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {

std::string ReadTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        throw RegistryError(file.string() + ": cannot be opened");
    }
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {  // a folder opens, but reading it throws
        throw RegistryError(file.string() + ": cannot be read");
    }
    if (in.bad()) {
        throw RegistryError(file.string() + ": cannot be read");
    }
    return text;
}

// The lines are views that own nothing, so the characters behind `text` must outlive them. Blank
// lines are kept as empty entries; dropping them would shift the numbers callers report.
std::vector<std::string_view> TrimmedLines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(TrimmedCellText(text.substr(0, end)));
        // A last line without '\n' uses up the rest; a final '\n' adds no extra line, so
        // "a\n\nb\n" gives three.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace tesmar
