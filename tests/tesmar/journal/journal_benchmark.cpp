// The journal's figures on SQLite and on PostgreSQL (a server of its own, fsync on):
// adds per second, a search by serial number, and the due list of the next 30 days, with
// ENTRIES verifications in the journal (100000 unless given): tesmar_journal_benchmark [ENTRIES]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tesmar/journal/journal.h"
#include "tests/support/postgres_server.h"

namespace {

using namespace tesmar;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Recorders verified every year or so since 2019: ENTRIES / 5 recorders, five times each.
NewJournalEntry Verification(int n, int recorders) {
    NewJournalEntry entry;
    entry.serialNumber = 10000 + n % recorders;
    const int round = n / recorders;
    entry.verifiedAt = {2021 + round, 1 + n % 12, 1 + n % 28, 9 + n % 8, n % 60, 0};
    entry.verdict = n % 17 == 0 ? Verdict::Failed : Verdict::Passed;
    entry.kind = round == 0 ? VerificationKind::Primary : VerificationKind::Periodic;
    entry.record = "{\"serial_number\": " + std::to_string(entry.serialNumber) +
                   ", \"n\": " + std::to_string(n) + ", \"signals\": \"" + std::string(900, 'x') +
                   "\"}";
    entry.protocol = std::string(2000, '\xCF');
    entry.protocolName = "protocol-" + std::to_string(n) + ".htm";
    entry.bench = "bench-" + std::to_string(n % 4);
    entry.loggedInAs = "metrologist";
    return entry;
}

void Measure(const char* name, const JournalLocation& location, int entries) {
    const std::unique_ptr<Journal> journal = OpenJournal(location);
    const int recorders = std::max(1, entries / 5);
    const Clock::time_point adding = Clock::now();
    for (int n = 0; n < entries; ++n) {
        journal->Add(Verification(n, recorders));
    }
    const double addMs = MillisecondsSince(adding);

    std::mt19937 draw(1);
    constexpr int kSearches = 1000;
    std::size_t found = 0;
    const Clock::time_point searching = Clock::now();
    for (int i = 0; i < kSearches; ++i) {
        const int serial = 10000 + static_cast<int>(draw() % static_cast<unsigned>(recorders));
        found += journal->Find({.serialNumber = std::to_string(serial)}).size();
    }
    const double searchMs = MillisecondsSince(searching) / kSearches;

    constexpr int kDueLists = 20;
    std::size_t due = 0;
    const Clock::time_point listing = Clock::now();
    for (int i = 0; i < kDueLists; ++i) {
        due = journal->DueList(12, {2026, 3, 15}, 30).size();
    }
    const double dueMs = MillisecondsSince(listing) / kDueLists;

    std::printf(
        "%-10s %8d entries  %8.0f adds/s  search by serial %6.3f ms (%zu found)  "
        "due list, next 30 days %7.2f ms (%zu recorders)\n",
        name, entries, entries / (addMs / 1000.0), searchMs, found / kSearches, dueMs, due);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::stoi(argv[1]) : 100000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("journal-benchmark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Measure("SQLite", {JournalLocation::Kind::SQLite, (folder / "journal.sqlite").string()},
            entries);
    std::filesystem::remove_all(folder);

    tesmar::testing::PostgresServer server(true);
    Measure("PostgreSQL", {JournalLocation::Kind::PostgreSQL, server.Connection()}, entries);
    return 0;
}
