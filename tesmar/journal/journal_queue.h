#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// An entry waiting in the queue, as it is listed and reported.
struct QueuedEntry {
    std::filesystem::path file;
    std::optional<NewJournalEntry> entry;  // nothing when the file cannot be read
    // The journal it is meant for (JournalIdentity); empty when it was queued by a program that
    // did not note it down, and then any journal takes it.
    std::string journal;
    // Why the journal refused it the last time it was offered; nothing while it only waits.
    std::optional<std::string> refusal;
};

// What handing the queue to a journal did.
struct QueueDelivery {
    std::size_t delivered = 0;
    std::vector<QueuedEntry> refused;     // the journal refused them; they stay, with the reason
    std::vector<QueuedEntry> elsewhere;   // meant for another journal; they stay
    std::vector<QueuedEntry> unreadable;  // files that cannot be read; they stay for a person
};

// Finished verifications on their way to the journal: one file per entry, named by its id and
// written whole or not at all, so an entry survives an unreachable journal and a killed program
// alike, and one offered twice waits once. Each remembers the journal it is meant for, and an
// entry a journal refuses keeps the reason beside it until a journal takes it.
class JournalQueue {
public:
    explicit JournalQueue(std::filesystem::path folder);

    // Queues the entry for the journal `journal` (JournalIdentity; empty: whichever takes it).
    // False when the entry could not be written (the folder is unwritable, the disk full) and
    // for a simulator run, which never enters a journal.
    bool Put(const NewJournalEntry& entry, const std::string& journal = {});

    std::size_t Waiting() const;

    // Every waiting entry, oldest first.
    std::vector<QueuedEntry> List() const;

    // Hands the waiting entries meant for the journal `journal` (JournalIdentity; empty: every
    // entry) to it, oldest first, and removes each the journal holds. Stops at the first
    // Unreachable (rethrown); an entry the journal refuses stays, with the reason noted beside
    // it, and the rest go on.
    QueueDelivery Deliver(Journal& journal, const std::string& identity = {});

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// "journal-queue" in the program's data folder.
std::filesystem::path DefaultJournalQueueFolder();

}  // namespace tesmar
