#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal_tools/protocol_folders.h"

namespace tesmar {

// What an import did. Entries already in the journal are counted, not added again, so importing
// the same folders twice adds nothing.
// One file or folder not taken, for a window to say in its own words.
struct ImportRefusal {
    enum class Reason {
        FolderUnreadable,  // a folder that could not be walked
        NoProtocol,        // a record without its protocol (.htm) beside it
        Unreadable,        // a record or protocol that cannot be read
        NotTaken,          // the journal refused the entry
    };
    std::filesystem::path file;
    Reason reason;
    std::string detail;  // what the reader or the journal said; empty for NoProtocol
};

struct ImportReport {
    std::size_t added = 0;
    std::size_t alreadyThere = 0;
    std::vector<std::string> refused;     // "FILE: why", one per pair or record not taken
    std::vector<ImportRefusal> refusals;  // the same, one by one
};

// Imports protocol pairs into the journal one at a time, so that a window can show its progress
// and stay responsive between steps. A pair that cannot be read or stored is named in the report
// and the import goes on; only an unreachable journal ends it (JournalError from Step).
class ProtocolImport {
public:
    ProtocolImport(Journal& journal, ProtocolFolderScan scan, BenchIdentity bench);

    bool Done() const { return next_ == scan_.pairs.size(); }
    void Step();  // imports the next pair
    std::size_t Position() const { return next_; }
    std::size_t Count() const { return scan_.pairs.size(); }
    const ImportReport& Report() const { return report_; }

private:
    Journal& journal_;
    ProtocolFolderScan scan_;
    BenchIdentity bench_;
    std::size_t next_ = 0;
    ImportReport report_;
};

}  // namespace tesmar
