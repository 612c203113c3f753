#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tesmar/clock/clock.h"

namespace tesmar {

// The folder that holds the protocols, below the program's base folder.
std::filesystem::path ProtocolFolder(const std::filesystem::path& base);

// "tmp.htm", replaced by every interim protocol.
std::string InterimProtocolFileName();

// The final protocol's name carries the serial number and the time to the minute.
std::string FinalProtocolFileName(int serialNumber, const LocalTime& time);

// Writes the bytes as the whole new content of the file. They go to a temporary file in the same
// folder first, are flushed to disk and replace the file only once complete (the folder flushed
// too), so a failed write or a crash never leaves a cut-off file behind. The temporary file's name
// is this write's own (the process and a count in it, created only when new), so two programs
// writing the same file at once each publish a whole file of their own. False when the file could
// not be written; the old file is then untouched, and `error` says why.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                         std::error_code& error);
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

// Whether a name is one of the temporary files ReplaceFileContents writes `file` through.
bool IsPartialFileOf(const std::filesystem::path& file, const std::filesystem::path& name);

// Why a file could not be written or read, as the operator reads it, in Russian, with the number
// kept ("нет места на диске (errno 28)").
std::string FileErrorText(const std::error_code& error);

}  // namespace tesmar
