// A whole primary verification killed with SIGKILL at 20 seeded random moments (mid-measurement,
// mid-dialog, mid-write): each start carries on what the one before left, and the last one
// finishes with the same record and protocol as a verification never interrupted. Killed inside
// Finish, it is finished once: one protocol, one journal entry. Two windows on one data folder
// each finish a verification of their own.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_queue.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 20;
constexpr unsigned kSeed = 20261215;

// One verification's folders: the program's data folder and the protocols' base.
struct Bench {
    fs::path data;
    fs::path protocols;
};

Bench BenchIn(const fs::path& folder) {
    Bench bench{folder / "data" / "Kvirta" / "tesmar", folder / "bench"};
    fs::create_directories(bench.protocols);
    return bench;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// One start of the wizard; `environment` sets the start's crash hooks (crashing_verification.cpp).
pid_t StartWizard(const Bench& bench, const Environment& environment = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execl(CRASHING_VERIFICATION, CRASHING_VERIFICATION, bench.data.c_str(),
              bench.protocols.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The wait status of a wizard left to end by itself; killed past the limit (then not exited).
int WaitForWizard(pid_t pid, std::chrono::seconds limit = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            return status;
        }
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

// The exit status of a wizard left to finish; -1 when it ran past the limit (then killed).
int FinishWizard(pid_t pid, std::chrono::seconds limit = 120s) {
    const int status = WaitForWizard(pid, limit);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every final protocol in the bench's folder.
std::vector<fs::path> FinalProtocols(const Bench& bench) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ProtocolFolder(bench.protocols), error)) {
        if (entry.path().extension() == ".htm" &&
            entry.path().filename() != InterimProtocolFileName()) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Whatever is left of verifications in progress in the data folder.
std::vector<fs::path> LeftInProgress(const Bench& bench) {
    std::vector<fs::path> left;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(bench.data, error)) {
        if (entry.path().extension() != ".lock") {
            left.push_back(entry.path());
        }
    }
    return left;
}

// The final protocol Finish wrote last (a start killed just after Finish left one before it).
fs::path FinalProtocol(const Bench& bench) {
    fs::path newest;
    for (const auto& entry : fs::directory_iterator(ProtocolFolder(bench.protocols))) {
        const fs::path& file = entry.path();
        if (file.extension() == ".htm" && file.filename() != InterimProtocolFileName() &&
            (newest.empty() || fs::last_write_time(file) > fs::last_write_time(newest))) {
            newest = file;
        }
    }
    return newest;
}

// The record's text with the time of the protocol set aside.
std::string RecordWithoutTime(const fs::path& protocol) {
    const RecordFile file = LoadRecordFile(RecordFileBeside(protocol));
    return RecordFileText(file.record, file.steps, file.states, LocalTime{});
}

TEST(WizardCrashTest, AVerificationKilledTwentyTimesEndsAsOneNeverInterrupted) {
    TempFolder folder;
    const Bench reference = BenchIn(folder.path() / "uninterrupted");
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(FinishWizard(StartWizard(reference)), 0) << "the uninterrupted run";
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);

    const Bench crashed = BenchIn(folder.path() / "crashed");
    std::mt19937 random(kSeed);
    // Each start lives for 1 % to 7 % of an uninterrupted run, measured on this machine, so the
    // kills land in page changes, measurement runs, dialogs and saves all through the verification,
    // and twenty of them (each start also spending time on starting) still leave it unfinished,
    // however fast or slow the machine is.
    const auto share = [&whole](int percent) {
        return static_cast<int>(whole.count() * percent / 100);
    };
    std::uniform_int_distribution<int> killAfterMs(share(1), share(7));
    int finishedEarly = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t pid = StartWizard(crashed);
        const auto delay = std::chrono::milliseconds(killAfterMs(random));
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + delay;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "start " << kill + 1 << " failed by itself";
            ++finishedEarly;
            break;
        }
    }
    EXPECT_EQ(finishedEarly, 0) << "every start was killed before Finish";
    ASSERT_EQ(FinishWizard(StartWizard(crashed)), 0) << "the last start";

    EXPECT_FALSE(fs::exists(crashed.data / kProgressFileName)) << "Finish removes the file";
    EXPECT_TRUE(LeftInProgress(crashed).empty()) << "nor is anything else left of it";
    EXPECT_FALSE(fs::exists(crashed.data / kUnfinishedFolderName)) << "every start carried on";
    const fs::path protocol = FinalProtocol(crashed);
    ASSERT_FALSE(protocol.empty());
    EXPECT_EQ(RecordWithoutTime(protocol), RecordWithoutTime(FinalProtocol(reference)));

    // The protocol issued again from its record is the very same.
    const fs::path again = folder.path() / "again";
    fs::create_directories(again);
    const ProgramRun run =
        RunProgram(TESMAR_PROTOCOL_TOOL,
                   "'" + RecordFileBeside(protocol).string() + "' --dir '" + again.string() + "'",
                   folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadBytes(again / "Protocol" / protocol.filename()) == ReadBytes(protocol))
        << "the re-issued protocol differs from the wizard's";
}

// Killed inside Finish at seeded points (the protocol written, the PDF not yet; every file
// written; the journal holding the entry) and finished by later starts whose clocks show later
// minutes: one protocol, the same bytes as first written, and one journal entry.
TEST(WizardCrashTest, AVerificationKilledDuringFinishIsFinishedOnce) {
    TempFolder folder;
    const Bench bench = BenchIn(folder.path() / "finish");
    const std::string journal = (folder.path() / "journal.sqlite").string();
    std::vector<std::string> points = {"pdf", "open", "journal"};
    std::mt19937 random(kSeed);
    std::shuffle(points.begin(), points.end(), random);

    std::string firstBytes;
    fs::path first;
    for (std::size_t start = 0; start < points.size(); ++start) {
        SCOPED_TRACE("killed at " + points[start]);
        const int status = WaitForWizard(StartWizard(
            bench, {{"CRASH_JOURNAL", journal},
                    {"CRASH_AT_FINISH", points[start]},
                    {"CRASH_CLOCK_AHEAD", std::to_string(7 * static_cast<int>(start))}}));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the start did not die inside Finish (status " << status << ")";
        const std::vector<fs::path> written = FinalProtocols(bench);
        ASSERT_EQ(written.size(), 1u);
        if (first.empty()) {
            first = written[0];
            firstBytes = ReadBytes(first);
        }
        EXPECT_EQ(written[0], first);
        EXPECT_TRUE(ReadBytes(first) == firstBytes) << "the protocol was written anew";
        EXPECT_TRUE(fs::exists(bench.data / kProgressFileName)) << "the verification is kept";
    }
    ASSERT_EQ(
        FinishWizard(StartWizard(bench, {{"CRASH_JOURNAL", journal}, {"CRASH_CLOCK_AHEAD", "45"}})),
        0)
        << "the last start";

    EXPECT_EQ(FinalProtocols(bench), std::vector{first});
    EXPECT_TRUE(ReadBytes(first) == firstBytes);
    EXPECT_TRUE(fs::exists(PdfFileBeside(first)));
    const std::unique_ptr<Journal> opened = OpenJournal({JournalLocation::Kind::SQLite, journal});
    const std::vector<JournalEntry> entries = opened->Find({});
    ASSERT_EQ(entries.size(), 1u) << "one verification, one entry";
    const std::optional<JournalEntry> entry = opened->Get(entries[0].id);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->protocolName, first.filename().string());
    EXPECT_TRUE(entry->record == ReadBytes(RecordFileBeside(first)));
    EXPECT_EQ(JournalQueue(bench.protocols / "journal-queue").Waiting(), 0u);
    EXPECT_TRUE(LeftInProgress(bench).empty());
}

// Two windows started on one data folder, the second once the first keeps its verification: the
// second is never offered the first one's, and each finishes a verification of its own.
TEST(WizardCrashTest, TwoWindowsOnOneDataFolderEachFinishTheirOwn) {
    TempFolder folder;
    const Bench one = BenchIn(folder.path() / "one");
    Bench two = BenchIn(folder.path() / "two");
    two.data = one.data;
    const Environment fresh = {{"CRASH_EXPECT_FRESH", "1"}};

    const pid_t first = StartWizard(one, fresh);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(one.data / kProgressFileName) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(fs::exists(one.data / kProgressFileName)) << "the first window keeps nothing";
    const pid_t second = StartWizard(two, fresh);
    EXPECT_EQ(FinishWizard(first, 240s), 0) << "the first window";
    EXPECT_EQ(FinishWizard(second, 240s), 0) << "the second window";

    for (const Bench* bench : std::vector<const Bench*>{&one, &two}) {
        const std::vector<fs::path> written = FinalProtocols(*bench);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_FALSE(RecordWithoutTime(written[0]).empty());
    }
    EXPECT_EQ(RecordWithoutTime(FinalProtocols(one)[0]), RecordWithoutTime(FinalProtocols(two)[0]));
    EXPECT_TRUE(LeftInProgress(one).empty());
}

}  // namespace
}  // namespace tesmar::testing
