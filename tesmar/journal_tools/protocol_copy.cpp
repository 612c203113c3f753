#include "tesmar/journal_tools/protocol_copy.h"

#include <stdlib.h>

#include <string>

#include "tesmar/protocol/protocol_file.h"

namespace tesmar {

std::optional<std::filesystem::path> WriteProtocolCopy(const JournalEntry& entry) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "tesmar-protocol-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return std::nullopt;
    }
    // The name comes from the journal, which other benches write: only its last part is used,
    // so that it cannot lead the copy out of its folder.
    std::filesystem::path name = std::filesystem::path(entry.protocolName).filename();
    if (name.empty() || name == "." || name == "..") {
        name = "protocol.htm";
    }
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    if (!ReplaceFileContents(file, entry.protocol)) {
        return std::nullopt;
    }
    return file;
}

std::optional<std::filesystem::path> OpenProtocolCopy(const JournalEntry& entry,
                                                      ShellOpener& opener) {
    const std::optional<std::filesystem::path> file = WriteProtocolCopy(entry);
    if (!file || !opener.Open(*file)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace tesmar
