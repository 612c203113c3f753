// One bench finishing verifications one after another into a journal, for the concurrency
// tests: journal_load_worker LOCATION QUEUE_FOLDER BENCH COUNT PROGRESS_FILE
// Each verification goes through the same delivery as Finish; once it has returned, its id is
// appended to the progress file. A restarted worker sends what its queue holds, then carries on
// after the last verification it reported.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "tesmar/journal/journal_delivery.h"
#include "tests/tesmar/journal/journal_test_entries.h"

namespace {

int ReportedSoFar(const std::string& progress) {
    std::ifstream in(progress);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tesmar;
    if (argc != 6) {
        std::cerr << "usage: journal_load_worker LOCATION QUEUE_FOLDER BENCH COUNT PROGRESS\n";
        return 2;
    }
    const JournalLocation location = ParseJournalLocation(argv[1]);
    JournalQueue queue(argv[2]);
    const std::string bench = argv[3];
    const int count = std::stoi(argv[4]);
    const std::string progress = argv[5];

    JournalDelivery delivery([&] { return OpenJournal(location); }, queue, {bench, "load"});
    if (const std::string told = delivery.DeliverWaiting(); !told.empty()) {
        std::cerr << told << '\n';
    }
    const int fd = ::open(progress.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::cerr << progress << ": cannot be written\n";
        return 1;
    }
    for (int i = ReportedSoFar(progress); i < count; ++i) {
        NewJournalEntry entry = testing::TestEntry(
            100000 + i, {2026, 1 + i % 12, 1 + i % 28, 10, i % 60, 0}, Verdict::Passed, bench);
        entry.bench = bench;
        if (const std::string told = delivery.Deliver(entry); !told.empty()) {
            std::cerr << told << '\n';
            return 1;
        }
        // One write per line: a killed worker leaves whole lines only.
        const std::string line = JournalEntryId(entry.record) + '\n';
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
    }
    ::close(fd);
    return 0;
}
