#pragma once

#include <filesystem>
#include <optional>

#include "tesmar/core/shell.h"
#include "tesmar/journal/journal.h"

namespace tesmar {

// Writes the protocol's bytes to a file of their own in a fresh temporary folder, named as the
// protocol was issued: the file, or nothing when it could not be written.
std::optional<std::filesystem::path> WriteProtocolCopy(const JournalEntry& entry);

// Opens an entry's protocol (Journal::Get's whole entry) with the desktop's "open": its bytes are
// written to a file of their own in a fresh temporary folder, named as the protocol was issued,
// and that file is opened. The copy is left for the viewer, which reads it after this returns.
// The written file, or nothing when it could not be written or opened.
std::optional<std::filesystem::path> OpenProtocolCopy(const JournalEntry& entry,
                                                      ShellOpener& opener);

}  // namespace tesmar
