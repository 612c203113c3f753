#include "tesmar/journal/journal_delivery.h"

#include <utility>

#include "tesmar/protocol/record_file.h"

namespace tesmar {

JournalDelivery::JournalDelivery(Opener open, JournalQueue& queue, BenchIdentity bench)
    : open_(std::move(open)), queue_(queue), bench_(std::move(bench)) {}

std::string JournalDelivery::DeliverWaiting() {
    return queue_.Waiting() == 0 ? std::string() : SendQueue();
}

std::string JournalDelivery::Deliver(const NewJournalEntry& entry) {
    if (queue_.Put(entry)) {
        return SendQueue();
    }
    // Nowhere to wait: straight to the journal, or lost to it (the record file beside the
    // protocol still holds the verification for an import).
    try {
        open_()->Add(entry);
        return SendQueue();
    } catch (const JournalError& error) {
        return JournalLostText(error);
    }
}

std::string JournalDelivery::DeliverFinished(const std::filesystem::path& protocol) {
    try {
        return Deliver(FinishedVerificationFiles(protocol, bench_));
    } catch (const RecordFileError& error) {
        return std::string(JournalErrorText(JournalErrorCode::Malformed)) + ": " + error.what();
    }
}

std::string JournalDelivery::SendQueue() {
    try {
        const std::unique_ptr<Journal> journal = open_();
        queue_.Deliver(*journal);
        return {};
    } catch (const JournalError& error) {
        if (error.code() != JournalErrorCode::Unreachable || toldUnreachable_) {
            return error.code() == JournalErrorCode::Unreachable ? std::string() : error.what();
        }
        toldUnreachable_ = true;
        return JournalWaitingText(error);
    }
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

}  // namespace tesmar
