#pragma once

#include <cstddef>
#include <filesystem>

#include "tesmar/journal/journal.h"

namespace tesmar {

// Finished verifications on their way to the journal: one file per entry, named by its id and
// written whole or not at all, so an entry survives an unreachable journal and a killed program
// alike, and one offered twice waits once.
class JournalQueue {
public:
    explicit JournalQueue(std::filesystem::path folder);

    // False when the entry could not be written (the folder is unwritable, the disk full).
    bool Put(const NewJournalEntry& entry);

    std::size_t Waiting() const;

    // Hands the waiting entries to the journal, oldest first, and removes each the journal holds.
    // Stops at the first Unreachable (rethrown); an entry the journal refuses stays and the rest
    // go on. Returns how many were delivered.
    std::size_t Deliver(Journal& journal);

private:
    std::filesystem::path folder_;
};

// "journal-queue" in the program's data folder.
std::filesystem::path DefaultJournalQueueFolder();

}  // namespace tesmar
