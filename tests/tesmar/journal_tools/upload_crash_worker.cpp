// A registry upload from the journal killed at a chosen point, for the crash tests:
//   upload_crash_worker JOURNAL LAB.ini VALUES.csv OUTPUT FILE_LIMIT POINT
// POINT "recorded": killed once the journal holds the run's uploads, before any file is published;
// "published-1": killed right after the first file is published and noted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tesmar/journal/journal.h"
#include "tesmar/journal_tools/journal_upload.h"
#include "tests/support/forwarding_journal.h"

namespace {

using namespace tesmar;

[[noreturn]] void Die() {
    std::raise(SIGKILL);
    std::abort();
}

// The journal, with the process dying at the chosen point.
class DyingJournal final : public tesmar::testing::ForwardingJournal {
public:
    DyingJournal(Journal& journal, std::string point)
        : ForwardingJournal(journal), point_(std::move(point)) {}

    std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                           const std::string& day, const std::string& bench,
                                           bool resend) override {
        std::vector<std::string> ids =
            ForwardingJournal::RecordUploads(uploads, day, bench, resend);
        if (point_ == "recorded") {
            Die();
        }
        return ids;
    }
    void MarkUploadWritten(const std::string& id) override {
        ForwardingJournal::MarkUploadWritten(id);
        if (point_ == "published-1") {
            Die();
        }
    }

private:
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
