#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_queue.h"

namespace tesmar {

// Whether the run's readings come from a recorder or were made up by the simulator ("imitator").
enum class RunKind { Recorder, Simulator };

// How a finished verification reaches the journal: it waits in the queue first, so neither an
// unreachable journal nor a killed program loses it, and then the whole queue is handed over.
// The operator hears once per run that the journal cannot be reached, and once of each entry the
// journal refuses or that waits for another journal, not at every Finish.
class JournalDelivery {
public:
    using Opener = std::function<std::unique_ptr<Journal>()>;

    // Entries go to whatever journal `open` opens.
    JournalDelivery(Opener open, JournalQueue& queue, BenchIdentity bench = ThisBench());

    // The wizard's: entries are queued for the journal at `location`, and only that journal takes
    // them; entries queued for another journal wait for a run that works with it. A simulator
    // run's verification enters no journal.
    JournalDelivery(const JournalLocation& location, JournalQueue& queue, RunKind run,
                    BenchIdentity bench = ThisBench());

    // At start: sends what an earlier run left waiting. Returns the operator's message, empty
    // when there is nothing to say.
    std::string DeliverWaiting();

    std::string Deliver(const NewJournalEntry& entry);

    // At Finish, once the final protocol and its record are written: their entry, from this
    // bench, made from the verification in memory and the bytes Finish has just written at
    // `moment`, without reading the files again. A simulator run's goes nowhere.
    std::string DeliverFinished(const VerificationRecord& record, const SignalStateTable& states,
                                const StepResults& steps, const LocalTime& moment,
                                const std::filesystem::path& protocol, std::string protocolBytes,
                                std::string recordText);

private:
    std::string SendQueue();
    std::string Report(const QueueDelivery& delivery);

    Opener open_;
    JournalQueue& queue_;
    BenchIdentity bench_;
    std::string journal_;  // JournalIdentity of the journal entries are meant for; empty: any
    RunKind run_ = RunKind::Recorder;
    bool toldUnreachable_ = false;
    std::set<std::filesystem::path> told_;  // queue files the operator has heard of in this run
};

// The message for a journal that cannot be reached: the entries wait and go later.
std::string JournalWaitingText(const JournalError& error);

// The message for an entry that could neither reach the journal nor wait for it.
std::string JournalLostText(const JournalError& error);

// The message for entries the journal refused: they stay in the queue, named with the reason.
std::string JournalRefusedText(const std::vector<QueuedEntry>& refused);

// The message for entries waiting for another journal than the one this run works with.
std::string JournalElsewhereText(const std::vector<QueuedEntry>& elsewhere);

// An entry as the operator's messages name it: "зав.№00042 от 15.12.2026 09:05".
std::string QueuedEntryName(const QueuedEntry& queued);

}  // namespace tesmar
