#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_queue.h"

namespace tesmar {

// How a finished verification reaches the journal: it waits in the queue first, so neither an
// unreachable journal nor a killed program loses it, and then the whole queue is handed over.
// The operator hears once per run that the journal cannot be reached, not at every Finish.
class JournalDelivery {
public:
    using Opener = std::function<std::unique_ptr<Journal>()>;

    JournalDelivery(Opener open, JournalQueue& queue, BenchIdentity bench = ThisBench());

    // At start: sends what an earlier run left waiting. Returns the operator's message, empty
    // when there is nothing to say.
    std::string DeliverWaiting();

    std::string Deliver(const NewJournalEntry& entry);

    // At Finish, once the final protocol and its record are written: their entry, from this
    // bench.
    std::string DeliverFinished(const std::filesystem::path& protocol);

private:
    std::string SendQueue();

    Opener open_;
    JournalQueue& queue_;
    BenchIdentity bench_;
    bool toldUnreachable_ = false;
};

// The message for a journal that cannot be reached: the entries wait and go later.
std::string JournalWaitingText(const JournalError& error);

// The message for an entry that could neither reach the journal nor wait for it.
std::string JournalLostText(const JournalError& error);

}  // namespace tesmar
