// Several benches finish verifications into one journal at once; one of them is killed with
// SIGKILL at a seeded random point and started again. The journal then holds every verification
// whose Finish completed, none twice, and the restarted bench's queue delivers the rest. Built
// once for SQLite (two benches) and once for PostgreSQL (four, JOURNAL_ON_POSTGRES).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_queue.h"
#ifdef JOURNAL_ON_POSTGRES
#include "tests/support/postgres_server.h"
#endif

extern char** environ;

namespace tesmar {
namespace {

constexpr int kPerBench = 250;

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class Bench {
public:
    Bench(const std::string& location, const std::filesystem::path& folder, int number)
        : location_(location),
          queue_(folder / ("queue-" + std::to_string(number))),
          name_("bench-" + std::to_string(number)),
          progress_(folder / (name_ + ".done")) {}

    void Start() {
        const std::string count = std::to_string(kPerBench);
        const std::string queue = queue_.string();
        const std::string progress = progress_.string();
        char* argv[] = {const_cast<char*>(JOURNAL_LOAD_WORKER),
                        location_.data(),
                        const_cast<char*>(queue.c_str()),
                        name_.data(),
                        const_cast<char*>(count.c_str()),
                        const_cast<char*>(progress.c_str()),
                        nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, JOURNAL_LOAD_WORKER, nullptr, nullptr, argv, environ), 0);
    }

    // Waits for the worker to end; true when it ended by itself with success.
    bool Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Kills the worker once it has reported `done` verifications.
    void KillAfter(std::size_t done) {
        while (Lines(progress_).size() < done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid_, SIGKILL);
        Wait();
    }

    std::vector<std::string> Reported() const { return Lines(progress_); }
    std::filesystem::path QueueFolder() const { return queue_; }

private:
    std::string location_;
    std::filesystem::path queue_;
    std::string name_;
    std::filesystem::path progress_;
    pid_t pid_ = -1;
};

TEST(JournalConcurrency, KilledBenchLosesNothingAndAddsNothingTwice) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("journal-concurrency-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
#ifdef JOURNAL_ON_POSTGRES
    testing::PostgresServer server;
    const std::string location = server.Connection(server.CreateDatabase());
    constexpr int kBenches = 4;
#else
    const std::string location = (folder / "journal.sqlite").string();
    constexpr int kBenches = 2;
#endif
    // Made once, as tesmar-journal init does, with its schema, before the benches race.
    JournalLocation made = ParseJournalLocation(location);
    made.createIfMissing = true;
    OpenJournal(made);

    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    const std::size_t killAt = std::uniform_int_distribution<std::size_t>(1, kPerBench - 20)(draw);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(killAt));

    std::vector<Bench> benches;
    for (int number = 1; number <= kBenches; ++number) {
        benches.emplace_back(location, folder, number);
    }
    for (Bench& bench : benches) {
        bench.Start();
    }
    Bench& victim = benches.front();
    victim.KillAfter(killAt);

    // Every Finish that completed is there; at most the one under way besides, or it waits.
    const std::unique_ptr<Journal> journal = OpenJournal(ParseJournalLocation(location));
    const std::vector<std::string> reported = victim.Reported();
    std::set<std::string> victimIds;
    for (const JournalEntry& entry : journal->Find({.bench = "bench-1"})) {
        victimIds.insert(entry.id);
    }
    for (const std::string& id : reported) {
        EXPECT_TRUE(victimIds.count(id)) << id << " completed but is not in the journal";
    }
    EXPECT_LE(victimIds.size(), reported.size() + 1);
    EXPECT_LE(JournalQueue(victim.QueueFolder()).Waiting(), 1u);

    victim.Start();
    for (Bench& bench : benches) {
        EXPECT_TRUE(bench.Wait());
    }

    const std::vector<JournalEntry> all = journal->Find({});
    std::set<std::string> ids;
    for (const JournalEntry& entry : all) {
        ids.insert(entry.id);
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kBenches * kPerBench));
    EXPECT_EQ(ids.size(), all.size());
    for (const Bench& bench : benches) {
        EXPECT_EQ(JournalQueue(bench.QueueFolder()).Waiting(), 0u);
        const std::vector<std::string> done = bench.Reported();
        EXPECT_EQ(std::set<std::string>(done.begin(), done.end()).size(),
                  static_cast<std::size_t>(kPerBench));
        for (const std::string& id : done) {
            EXPECT_TRUE(ids.count(id)) << id;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tesmar
