#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tesmar {

// A final protocol as a bench leaves it: the protocol and its verification record beside it,
// with the same name.
struct ProtocolPair {
    std::filesystem::path protocol;  // NAME.htm
    std::filesystem::path record;    // NAME.json
};

// What a walk through protocol folders found: the pairs in name order, and the records without
// a protocol beside them (they cannot be journaled: the protocol is what was issued).
struct ProtocolFolderScan {
    std::vector<ProtocolPair> pairs;
    std::vector<std::filesystem::path> recordsWithoutProtocol;
    std::vector<std::string> problems;  // folders that could not be read, with the reason
};

// Walks the folders and everything below them. A folder that cannot be read is named among the
// problems; the walk goes on with the rest.
ProtocolFolderScan ScanProtocolFolders(const std::vector<std::filesystem::path>& folders);

}  // namespace tesmar
