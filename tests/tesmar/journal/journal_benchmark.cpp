// The journal's figures on SQLite and on PostgreSQL (a server of its own, fsync on):
// adds per second, a search by serial number, and the due list of the next 30 days, with
// ENTRIES verifications in the journal (100000 unless given): tesmar_journal_benchmark [ENTRIES]
//
// The first verifications go in through Journal::Add, one transaction each, as Finish adds them,
// and give the adds per second; the rest are written by one statement each on the database's
// side, with the same values, so that a journal of 100,000 is filled in seconds, not the hours
// that adds at the pace of the disk would take.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/sql_connection.h"
#include "tests/support/postgres_server.h"

namespace {

using namespace tesmar;
using Clock = std::chrono::steady_clock;

// This process's processor time (user and system), in ms: on a machine shared with other work
// the wall time of a read waits for the processor too; on SQLite this is all of its work.
double ProcessMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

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

// Verifications added one by one through Journal::Add, timed.
constexpr int kTimedAdds = 2000;

// Verifications `from` to `entries` - 1 as Verification(n) makes them (the record differs, so the
// id is the number's; nobody reads it), and each recorder's latest verification with a result
// again, in one transaction on the database's side.
void Fill(SqlConnection& db, int from, int entries, int recorders, bool postgres) {
    if (from >= entries) {
        return;
    }
    const auto number = [&](const std::string& expression, int width) {
        return postgres ? "lpad((" + expression + ")::text, " + std::to_string(width) + ", '0')"
                        : "printf('%0" + std::to_string(width) + "d', " + expression + ")";
    };
    const std::string year = "(2021 + n / " + std::to_string(recorders) + ")";
    const std::string moment = number(year, 4) + " || '-' || " + number("1 + n % 12", 2) +
                               " || '-' || " + number("1 + n % 28", 2) + " || ' ' || " +
                               number("9 + n % 8", 2) + " || ':' || " + number("n % 60", 2) +
                               " || ':00'";
    const std::string text = postgres ? "::text" : "";
    const std::string bytes = postgres ? "convert_to(repeat('x', 1000) || n" + text + ", 'UTF8')"
                                       : "CAST(printf('%.1000c', 'x') || n AS BLOB)";
    const std::string protocol =
        postgres ? "convert_to(repeat('p', 2000), 'UTF8')" : "zeroblob(2000)";
    const std::string numbers =
        postgres ? "SELECT n FROM generate_series(" + std::to_string(from) + ", " +
                       std::to_string(entries - 1) + ") AS series(n)"
                 : "WITH RECURSIVE series(n) AS (SELECT " + std::to_string(from) +
                       " UNION ALL SELECT n + 1 FROM series WHERE n < " +
                       std::to_string(entries - 1) + ") SELECT n FROM series";
    db.BeginWrite();
    db.Run(
        "INSERT INTO entries (id, record, protocol, protocol_name, serial_number, kind, "
        "verified_at, verdict, bench, logged_in_as) SELECT " +
        number("n", 64) + ", " + bytes + ", " + protocol + ", 'protocol-' || n" + text +
        " || '.htm', (10000 + n % " + std::to_string(recorders) + ")" + text + ", CASE WHEN n < " +
        std::to_string(recorders) + " THEN " +
        std::to_string(static_cast<int>(VerificationKind::Primary)) + " ELSE " +
        std::to_string(static_cast<int>(VerificationKind::Periodic)) + " END, " + moment +
        ", CASE WHEN n % 17 = 0 THEN " + std::to_string(static_cast<int>(Verdict::Failed)) +
        " ELSE " + std::to_string(static_cast<int>(Verdict::Passed)) + " END, 'bench-' || (n % 4)" +
        text + ", 'metrologist' FROM (" + numbers + ") AS made");
    db.Run("DELETE FROM latest_verifications");
    const std::string withResult =
        "verdict <> " + std::to_string(static_cast<int>(Verdict::NoResult));
    db.Run(postgres ? "INSERT INTO latest_verifications (serial_number, entry_id, verified_at) "
                      "SELECT DISTINCT ON (serial_number) serial_number, id, verified_at FROM "
                      "entries WHERE " +
                          withResult + " ORDER BY serial_number, verified_at DESC"
                    // SQLite takes the other columns from the row of the max().
                    : "INSERT INTO latest_verifications (serial_number, entry_id, verified_at) "
                      "SELECT serial_number, id, max(verified_at) FROM entries WHERE " +
                          withResult + " GROUP BY serial_number");
    db.Run("COMMIT");
    if (postgres) {
        db.Run("ANALYZE");
    }
}

void Measure(const char* name, const JournalLocation& location, int entries) {
    const int recorders = std::max(1, entries / 5);
    const int timed = std::min(entries, kTimedAdds);
    double addMs = 0;
    {
        const std::unique_ptr<Journal> journal = OpenJournal(location);
        const Clock::time_point adding = Clock::now();
        for (int n = 0; n < timed; ++n) {
            journal->Add(Verification(n, recorders));
        }
        addMs = MillisecondsSince(adding);
    }
    const bool postgres = location.kind == JournalLocation::Kind::PostgreSQL;
    {
        const std::unique_ptr<SqlConnection> db =
            postgres ? OpenPostgresConnection(location.target, location.target)
                     : OpenSqliteConnection(location.target, false);
        Fill(*db, timed, entries, recorders, postgres);
    }
    // Opened again, as a program starting on a journal of that size.
    const std::unique_ptr<Journal> journal = OpenJournal(location);

    std::mt19937 draw(1);
    constexpr int kSearches = 1000;
    std::size_t found = 0;
    const Clock::time_point searching = Clock::now();
    for (int i = 0; i < kSearches; ++i) {
        const int serial = 10000 + static_cast<int>(draw() % static_cast<unsigned>(recorders));
        found += journal->Find({.serialNumber = std::to_string(serial)}).size();
    }
    const double searchMs = MillisecondsSince(searching) / kSearches;

    // The first due list after opening reads its pages from the system; the window's later ones
    // find them in the connection's cache. Both are shown: the mean is of the later ones.
    const Clock::time_point first = Clock::now();
    std::size_t due = journal->DueList(12, {2026, 3, 15}, 30).size();
    const double firstMs = MillisecondsSince(first);
    constexpr int kDueLists = 20;
    const double processBefore = ProcessMilliseconds();
    const Clock::time_point listing = Clock::now();
    for (int i = 0; i < kDueLists; ++i) {
        due = journal->DueList(12, {2026, 3, 15}, 30).size();
    }
    const double dueMs = MillisecondsSince(listing) / kDueLists;
    const double dueProcessMs = (ProcessMilliseconds() - processBefore) / kDueLists;

    std::printf(
        "%-10s %8d entries  %8.0f adds/s  search by serial %6.3f ms (%zu found)  "
        "due list, next 30 days %7.2f ms (%zu recorders; %.2f ms of this process's processor "
        "time; the first after opening %.2f ms)\n",
        name, entries, timed / (addMs / 1000.0), searchMs, found / kSearches, dueMs, due,
        dueProcessMs, firstMs);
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
