#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// The whole content of a settings or values file; a RegistryError naming the file when it cannot
// be read.
std::string ReadTextFile(const std::filesystem::path& file);

// The lines of a settings or values text, each trimmed, numbered from 1 by their position; a
// leading byte-order mark, as some Windows editors write, is dropped.
std::vector<std::string_view> TrimmedLines(std::string_view text);

}  // namespace tesmar
