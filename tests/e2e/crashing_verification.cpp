// One start of the wizard in a whole primary verification kept on disk, as the crash test kills
// and restarts it: it carries on whatever an earlier start left, and runs to Finish.
//
//   crashing_verification DATA_FOLDER PROTOCOL_BASE
//
// Exit status 0 once Finish has written the protocol; what went wrong on standard error. The
// environment adds, for the test:
//   CRASH_JOURNAL=FILE          finished verifications go to this SQLite journal
//   CRASH_AT_FINISH=POINT       the start kills itself inside Finish: "pdf" (the record and the
//                               protocol written, the PDF not yet), "open" (every file written,
//                               the protocol about to be shown), "journal" (the journal holds the
//                               entry, the verification kept on disk not yet let go)
//   CRASH_CLOCK_AHEAD=MINUTES   the wall clock of this start runs that much ahead
//   CRASH_EXPECT_FRESH=1        a question to carry on a verification is a failure (exit 3)

#include <QApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tesmar/journal/journal_delivery.h"
#include "tests/e2e/crash_plan.h"
#include "tests/e2e/whole_verification.h"

namespace {

using namespace tesmar;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

[[noreturn]] void Die() {
    std::raise(SIGKILL);
    std::abort();
}

// The journal that dies right after it has taken an entry.
class DyingJournal final : public Journal {
public:
    explicit DyingJournal(std::unique_ptr<Journal> journal) : journal_(std::move(journal)) {}

    bool Add(const NewJournalEntry& entry) override {
        journal_->Add(entry);
        Die();
    }
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        return journal_->Find(filter);
    }
    std::optional<JournalEntry> Get(const std::string& id) const override {
        return journal_->Get(id);
    }
    void SetMetrologist(const std::string& id, const std::optional<std::string>& name) override {
        journal_->SetMetrologist(id, name);
    }
    void SetOwner(const std::string& id, const std::optional<std::string>& owner) override {
        journal_->SetOwner(id, owner);
    }
    void SetSticker(const std::string& id, const std::optional<std::string>& sticker) override {
        journal_->SetSticker(id, sticker);
    }
    void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                          const std::string& date) override {
        journal_->MarkInUploadFile(ids, file, date);
    }
    void ConfirmSent(const std::vector<std::string>& ids) override { journal_->ConfirmSent(ids); }
    void ReturnToNotSent(const std::vector<std::string>& ids) override {
        journal_->ReturnToNotSent(ids);
    }
    std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                  int days) const override {
        return journal_->DueList(intervalMonths, today, days);
    }

private:
    std::unique_ptr<Journal> journal_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crashing_verification DATA_FOLDER PROTOCOL_BASE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    using namespace tesmar::testing;
    const std::string crashAt = Environment("CRASH_AT_FINISH");
    const std::string ahead = Environment("CRASH_CLOCK_AHEAD");
    const std::filesystem::path base = argv[2];
    WizardSession session({}, {}, KeptVerification{argv[1], base});
    if (!ahead.empty()) {
        session.clock.RunAhead(std::chrono::minutes(std::stoi(ahead)));
    }
    if (Environment("CRASH_EXPECT_FRESH") == "1") {
        for (const std::string& shown : session.prompts.Texts()) {
            std::fprintf(stderr, "asked at a fresh start: %s\n", shown.c_str());
            return 3;
        }
    }

    std::optional<JournalQueue> queue;
    std::optional<JournalDelivery> journal;
    if (const std::string file = Environment("CRASH_JOURNAL"); !file.empty()) {
        const JournalLocation location{JournalLocation::Kind::SQLite, file};
        queue.emplace(base / "journal-queue");
        journal.emplace(
            [location, dying = crashAt == "journal"]() -> std::unique_ptr<Journal> {
                std::unique_ptr<Journal> opened = OpenJournal(location);
                if (dying) {
                    return std::make_unique<DyingJournal>(std::move(opened));
                }
                return opened;
            },
            *queue, BenchIdentity{"crash-bench", "crash-test"});
        session.context.journal = &*journal;
        if (const std::string told = journal->DeliverWaiting(); !told.empty()) {
            std::fprintf(stderr, "%s\n", told.c_str());
            return 1;
        }
    }
    if (crashAt == "pdf") {
        session.context.protocol.pdf = [](std::string_view) -> std::string { Die(); };
    }
    if (crashAt == "open") {
        session.shell.succeed = false;
        session.prompts.onMessage = [](const std::string& text) {
            if (text.starts_with(kTextProtocolWrittenTo)) {
                Die();
            }
        };
    }

    const std::string failure = RunWholeVerification(session, kCrashPlan);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
