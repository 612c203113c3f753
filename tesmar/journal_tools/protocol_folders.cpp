/*
 * Walks each folder into one shared scan, looking for .json records and the .htm beside each, and
 * sorts the finds at the end, because a directory walk comes in no fixed order.
 */
#include "tesmar/journal_tools/protocol_folders.h"

#include <algorithm>
#include <system_error>

namespace tesmar {

namespace {

void ScanOne(const std::filesystem::path& folder, ProtocolFolderScan& scan) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // The same error variable covers opening the folder and each step onward: either failure ends
    // this folder's walk, what was found so far stays in the scan, and the reason is added after
    // the loop.
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code ignored;
        if (path.extension() != ".json" || !it->is_regular_file(ignored)) {
            continue;
        }
        // The protocol's path is derived from the record's: for a/x.json it is a/x.htm.
        std::filesystem::path protocol = path;
        protocol.replace_extension(".htm");
        if (std::filesystem::is_regular_file(protocol, ignored)) {
            scan.pairs.push_back({protocol, path});
        } else {
            scan.recordsWithoutProtocol.push_back(path);
        }
    }
    if (error) {
        scan.problems.push_back(folder.string() + ": " + error.message());
    }
}

}  // namespace

ProtocolFolderScan ScanProtocolFolders(const std::vector<std::filesystem::path>& folders) {
    ProtocolFolderScan scan;
    for (const std::filesystem::path& folder : folders) {
        ScanOne(folder, scan);
    }
    std::ranges::sort(scan.pairs, {}, &ProtocolPair::record);
    std::ranges::sort(scan.recordsWithoutProtocol);
    return scan;
}

}  // namespace tesmar
