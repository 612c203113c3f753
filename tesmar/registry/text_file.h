#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/registry/registry_error.h"

namespace tesmar {

// The whole content of a settings or values file; a RegistryError naming the file when it cannot
// be read.
std::string ReadTextFile(const std::filesystem::path& file);

// Reads the file and parses its text; what the parser refuses is reported with the file's path
// in front.
template <typename Parse>
auto ParseTextFile(const std::filesystem::path& file, Parse parse) {
    const std::string text = ReadTextFile(file);
    try {
        return parse(text);
    } catch (const RegistryError& e) {
        throw RegistryError(file.string() + ": " + e.what());
    }
}

// The lines of a settings or values text, each trimmed, numbered from 1 by their position; a
// leading byte-order mark, as some Windows editors write, is dropped.
std::vector<std::string_view> TrimmedLines(std::string_view text);

}  // namespace tesmar
