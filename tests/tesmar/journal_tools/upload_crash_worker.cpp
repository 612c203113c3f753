// A registry upload from the journal killed at a chosen point, for the crash tests:
//   upload_crash_worker JOURNAL LAB.ini VALUES.csv OUTPUT FILE_LIMIT POINT
// POINT "recorded": killed once the journal holds the run's uploads, before any file is published;
// "published-1": killed right after the first file is published and noted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tesmar/journal/journal.h"
#include "tesmar/journal_tools/journal_upload.h"

namespace {

using namespace tesmar;

[[noreturn]] void Die() {
    std::raise(SIGKILL);
    std::abort();
}

// The journal, with the process dying at the chosen point.
class DyingJournal final : public Journal {
public:
    DyingJournal(Journal& journal, std::string point) : journal_(journal), point_(point) {}

    bool Add(const NewJournalEntry& entry) override { return journal_.Add(entry); }
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        return journal_.Find(filter);
    }
    std::optional<JournalEntry> Get(const std::string& id) const override {
        return journal_.Get(id);
    }
    void SetMetrologist(const std::string& id, const std::optional<std::string>& name) override {
        journal_.SetMetrologist(id, name);
    }
    void SetOwner(const std::string& id, const std::optional<std::string>& owner) override {
        journal_.SetOwner(id, owner);
    }
    void SetSticker(const std::string& id, const std::optional<std::string>& sticker) override {
        journal_.SetSticker(id, sticker);
    }
    void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                          const std::string& date) override {
        journal_.MarkInUploadFile(ids, file, date);
    }
    void ConfirmSent(const std::vector<std::string>& ids) override { journal_.ConfirmSent(ids); }
    void ReturnToNotSent(const std::vector<std::string>& ids) override {
        journal_.ReturnToNotSent(ids);
    }
    std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                  int days) const override {
        return journal_.DueList(intervalMonths, today, days);
    }
    std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                           const std::string& day, const std::string& bench,
                                           bool resend) override {
        std::vector<std::string> ids = journal_.RecordUploads(uploads, day, bench, resend);
        if (point_ == "recorded") {
            Die();
        }
        return ids;
    }
    void MarkUploadWritten(const std::string& id) override {
        journal_.MarkUploadWritten(id);
        if (point_ == "published-1") {
            Die();
        }
    }
    std::vector<Upload> Uploads(const std::optional<std::string>& sha256,
                                const std::optional<UploadState>& state) const override {
        return journal_.Uploads(sha256, state);
    }
    void ConfirmUpload(const std::string& id) override { journal_.ConfirmUpload(id); }
    void WithdrawUpload(const std::string& id) override { journal_.WithdrawUpload(id); }

private:
    Journal& journal_;
    std::string point_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: upload_crash_worker JOURNAL LAB VALUES OUTPUT LIMIT POINT\n");
        return 2;
    }
    const std::unique_ptr<Journal> journal = OpenJournal(ParseJournalLocation(argv[1]));
    DyingJournal dying(*journal, argv[6]);
    JournalUploadRequest request;
    request.values = LoadVerificationValues(argv[3]);
    request.output = argv[4];
    request.fileLimit = std::stoul(argv[5]);
    request.today = "2026-12-20";
    WriteUploadFromJournal(dying, LoadLabSettings(argv[2]), request);
    std::fprintf(stderr, "upload_crash_worker: not killed at %s\n", argv[6]);
    return 3;
}
