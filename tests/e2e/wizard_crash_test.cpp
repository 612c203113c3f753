// A whole primary verification killed with SIGKILL at 20 seeded random moments (mid-measurement,
// mid-dialog, mid-write): each start carries on what the one before left, and the last one
// finishes with the same record and protocol as a verification never interrupted.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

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

pid_t StartWizard(const Bench& bench) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(CRASHING_VERIFICATION, CRASHING_VERIFICATION, bench.data.c_str(),
              bench.protocols.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The exit status of a wizard left to finish; -1 when it ran past the limit (then killed).
int FinishWizard(pid_t pid, std::chrono::seconds limit = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace
}  // namespace tesmar::testing
