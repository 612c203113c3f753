/*
 * Takes finished verifications to the journal through a queue and returns the operator's message
 * as text, empty when there is nothing to tell. Deliver puts the entry in the queue, then
 * SendQueue opens the journal and hands over everything waiting, so one call can also send entries
 * of earlier runs. Report turns the outcome into text. What the operator has already heard is
 * remembered in the object, so one JournalDelivery should serve the whole run. The functions at
 * the end only word the messages.
 */
#include "tesmar/journal/journal_delivery.h"

#include <utility>

#include "tesmar/protocol/c_format.h"

namespace tesmar {

// `journal_` stays empty here, so entries are tied to no particular journal, and the run counts as
// a recorder's. The queue is held by reference and must outlive this object.
JournalDelivery::JournalDelivery(Opener open, JournalQueue& queue, BenchIdentity bench)
    : open_(std::move(open)), queue_(queue), bench_(std::move(bench)) {}

// The opener keeps its own copy of the location, so the caller's may go away. The journal is not
// opened until something is to be sent.
JournalDelivery::JournalDelivery(const JournalLocation& location, JournalQueue& queue, RunKind run,
                                 BenchIdentity bench)
    : open_([location] { return OpenJournal(location); }),
      queue_(queue),
      bench_(std::move(bench)),
      journal_(JournalIdentity(location)),
      run_(run) {}

std::string JournalDelivery::DeliverWaiting() {
    // With nothing waiting the journal is not opened at all, so a run that starts with an empty
    // queue does not report an unreachable journal.
    return queue_.Waiting() == 0 ? std::string() : SendQueue();
}

std::string JournalDelivery::Deliver(const NewJournalEntry& entry) {
    if (entry.simulated) {
        return {};  // made-up readings are kept nowhere
    }
    if (queue_.Put(entry, journal_)) {
        return SendQueue();
    }
    // Nowhere to wait: straight to the journal, or lost to it (the record file beside the
    // protocol still holds the verification for an import).
    try {
        // This journal is closed at the end of the statement, and SendQueue opens its own.
        // SendQueue handles its JournalErrors itself, so the catch below sees only a failure to
        // open or to add this entry, and an entry already added is not reported as lost.
        open_()->Add(entry);
        return SendQueue();
    } catch (const JournalError& error) {
        return JournalLostText(error);
    }
}

std::string JournalDelivery::DeliverFinished(const VerificationRecord& record,
                                             const SignalStateTable& states,
                                             const StepResults& steps, const LocalTime& moment,
                                             const std::filesystem::path& protocol,
                                             std::string protocolBytes, std::string recordText) {
    // Checked before the entry is built; Deliver's own check looks at the entry's `simulated` flag
    // instead of the kind of run.
    if (run_ == RunKind::Simulator) {
        return {};  // made-up readings: not kept
    }
    // The texts are moved, not copied, and only the protocol's file name goes into the entry,
    // without its folder.
    return Deliver(FinishedVerification(record, states, steps, moment, std::move(recordText),
                                        std::move(protocolBytes), protocol.filename().string(),
                                        bench_));
}

std::string JournalDelivery::SendQueue() {
    try {
        const std::unique_ptr<Journal> journal = open_();
        return Report(queue_.Deliver(*journal, journal_));
    } catch (const JournalError& error) {
        // The first Unreachable gives the waiting message, later ones an empty text; other codes
        // are reported each time. The flag is never reset, so a journal that comes back and drops
        // out again stays unmentioned in this run.
        if (error.code() != JournalErrorCode::Unreachable || toldUnreachable_) {
            return error.code() == JournalErrorCode::Unreachable ? std::string() : error.what();
        }
        toldUnreachable_ = true;
        return JournalWaitingText(error);
    }
}

std::string JournalDelivery::Report(const QueueDelivery& delivery) {
    const auto untold = [this](const std::vector<QueuedEntry>& entries) {
        std::vector<QueuedEntry> news;
        for (const QueuedEntry& queued : entries) {
            // insert reports true only for a file not yet in the set. If A and B were refused
            // before and C is refused now, only C is named. The three lists share the set, so a
            // file told of in one is not named again in another.
            if (told_.insert(queued.file).second) {
                news.push_back(queued);
            }
        }
        return news;
    };
    std::string message;
    const auto add = [&message](const std::string& part) {
        // Parts are separated by a blank line, and an empty part adds none.
        if (!part.empty()) {
            message += (message.empty() ? "" : "\n\n") + part;
        }
    };
    if (const auto refused = untold(delivery.refused); !refused.empty()) {
        add(JournalRefusedText(refused));
    }
    if (const auto elsewhere = untold(delivery.elsewhere); !elsewhere.empty()) {
        add(JournalElsewhereText(elsewhere));
    }
    // These are named by full path, since the operator has to find the file itself.
    if (const auto unreadable = untold(delivery.unreadable); !unreadable.empty()) {
        std::string files = "Файлы очереди журнала поверок не читаются и оставлены на месте:";
        for (const QueuedEntry& queued : unreadable) {
            files += "\n" + queued.file.string();
        }
        add(files);
    }
    return message;
}

std::string JournalWaitingText(const JournalError& error) {
    return std::string(error.what()) +
           "\nПоверка сохранена и будет внесена в журнал при следующем запуске или завершении "
           "поверки.";
}

std::string JournalLostText(const JournalError& error) {
    return std::string(error.what()) +
           "\nПоверку не удалось ни внести в журнал, ни сохранить в очереди; протокол и файл "
           "записи поверки записаны.";
}

std::string QueuedEntryName(const QueuedEntry& queued) {
    // A queued file without an entry has no serial number or moment to show, so its file name
    // stands in.
    if (!queued.entry) {
        return queued.file.filename().string();
    }
    const LocalTime& t = queued.entry->verifiedAt;
    // Five digits is a minimum width: 7 becomes 00007, while 123456 is shown whole.
    return FormatC("зав.№%05d от %02d.%02d.%04d %02d:%02d", queued.entry->serialNumber, t.day,
                   t.month, t.year, t.hour, t.minute);
}

std::string JournalRefusedText(const std::vector<QueuedEntry>& refused) {
    std::string text =
        "Журнал поверок не принял поверки. Они остаются в очереди и будут предложены журналу "
        "снова при следующем запуске (список: tesmar-journal queue):";
    for (const QueuedEntry& queued : refused) {
        // An entry without a stated reason still gets its line, ending after the colon.
        text += "\n" + QueuedEntryName(queued) + ": " + queued.refusal.value_or("");
    }
    return text;
}

std::string JournalElsewhereText(const std::vector<QueuedEntry>& elsewhere) {
    std::string text =
        "В очереди есть поверки для другого журнала поверок. Они будут внесены, когда программа "
        "снова будет работать с тем журналом (список: tesmar-journal queue):";
    for (const QueuedEntry& queued : elsewhere) {
        // The journal's name is shown as the queue holds it; JournalIdentity, which supplies it
        // for the wizard, has already masked any secret.
        text += "\n" + QueuedEntryName(queued) + " — журнал " + queued.journal;
    }
    return text;
}

}  // namespace tesmar
