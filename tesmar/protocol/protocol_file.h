#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tesmar/core/clock.h"

namespace tesmar {

// The folder that holds the protocols, below the program's base folder.
std::filesystem::path ProtocolFolder(const std::filesystem::path& base);

// "tmp.htm", replaced by every interim protocol.
std::string InterimProtocolFileName();

// The final protocol's name carries the serial number and the time to the minute.
std::string FinalProtocolFileName(int serialNumber, const LocalTime& time);

// Writes the bytes as the whole new content of the file. They go to a temporary file in the same
// folder first, are flushed to disk and replace the file only once complete (the folder flushed
// too), so a failed write or a crash never leaves a cut-off file behind. False when the file could
// not be written; the old file is then untouched.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tesmar
