// The Modbus client against an independent peer (pymodbus) over a pair of pseudo-terminals.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "tesmar/clock/clock.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/link/server_calls.h"
#include "tests/e2e/python_peer.h"

// Each test gets a line of its own: the fixture joins two pseudo-terminals with socat, starts the
// Python peer on one end, opens the client on the other and polls until the peer identifies
// itself. The tests then send requests through that client, or through the command-line tool on
// the same settings, and compare registers and error texts with fixed expectations. The whole set
// runs once per framing, and the child processes end with the fixture.
extern char** environ;

namespace tesmar {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kPeerAddress = 5;
constexpr int kPeerSerialNumber = 70123;

// A child process that is ended when the object goes.
class Child {
public:
    // Takes the arguments by value because the spawn call wants mutable, null-terminated strings;
    // the pointers in `args` stay valid as long as `argv` does.
    explicit Child(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        // The name is looked up on PATH, which is how plain "socat" is found. After a failure the
        // pid is unspecified, so it is set back to -1.
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    // The guard matters: kill with -1 would signal every process this one may signal. Waiting
    // afterwards reaps the child, so it is really gone when the destructor returns.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same pid twice.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct Framing {
    // Serves both as the peer's --framing argument and as the test name's suffix.
    const char* name;
    const char* line;  // the settings after the port
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Framing& framing, std::ostream* os) {
    *os << framing.name;
}

class LinkAgainstPeer : public ::testing::TestWithParam<Framing> {
protected:
    void SetUp() override {
        const std::string peerProblem = bench::testing::PythonPeerProblem();
        ASSERT_TRUE(peerProblem.empty()) << peerProblem;
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("tesmar-link-e2e-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const auto peerEnd = (dir_ / "peer").string();
        const auto ourEnd = (dir_ / "ours").string();
        socat_ = std::make_unique<Child>(std::vector<std::string>{
            "socat", "pty,raw,echo=0,link=" + peerEnd, "pty,raw,echo=0,link=" + ourEnd});
        ASSERT_TRUE(socat_->Started()) << "socat is not installed (scripts/setup installs it)";
        // socat makes its links some time after it is spawned; this waits up to 250 x 20 ms = 5 s
        // for both.
        for (int i = 0; i < 250 && !(fs::exists(peerEnd) && fs::exists(ourEnd)); ++i) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(fs::exists(ourEnd)) << "socat made no pseudo-terminals";
        peer_ = std::make_unique<Child>(std::vector<std::string>{
            "/usr/bin/python3", LINK_PEER_SCRIPT, "--port", peerEnd, "--framing", GetParam().name,
            "--address", std::to_string(kPeerAddress)});
        ASSERT_TRUE(peer_->Started());
        settings_ = ourEnd + "," + GetParam().line;
        ASSERT_EQ(client_.OpenPort(settings_), 1) << client_.LastErrorText();
        // The peer needs a moment to start; until then the line is silent.
        Identification id{};
        // The body is empty because the condition does the work: up to 15 attempts, stopping at
        // the first answer. If none succeeds, the check below fails.
        for (int i = 0; i < 15 && !client_.Identify(kPeerAddress, id); ++i) {
        }
        ASSERT_EQ(id[0], 208) << "the peer never answered: " << client_.LastErrorText();
    }
    // Also runs after a failed assertion in SetUp, when either pointer may still be null; reset
    // accepts that. The peer goes before the line it talks over.
    void TearDown() override {
        peer_.reset();
        socat_.reset();
        fs::remove_all(dir_);
    }

    SystemClock clock_;
    std::ostringstream trace_;
    // Declared after the clock and the trace it is built on, so it is destroyed before them.
    ModbusClient client_{clock_, trace_};
    std::string settings_;

private:
    fs::path dir_;
    std::unique_ptr<Child> socat_;
    std::unique_ptr<Child> peer_;
};

TEST_P(LinkAgainstPeer, ReadsAndWritesRegisters) {
    RegisterArray pair(2);
    ASSERT_EQ(client_.ReadRegisters(kPeerAddress, 0, 2, pair), 1) << client_.LastErrorText();
    // The high word comes first: 70123 is 1 * 65536 + 4587.
    EXPECT_EQ(pair.Get(0) * 65536 + pair.Get(1), kPeerSerialNumber);

    pair.Set(0, 22000);
    // Registers are 16 bits wide and read back unsigned, so -1 returns as 65535.
    pair.Set(1, -1);
    ASSERT_EQ(client_.RegisterRequest(kPeerAddress, kCodeWriteReadRegisters, 641, 2, pair), 1)
        << client_.LastErrorText();
    EXPECT_EQ(pair.Get(0), 22000);
    EXPECT_EQ(pair.Get(1), 65535) << "the peer read back what it stored";
    // A separate read into a fresh array shows that the values were stored, not just echoed in the
    // write's reply.
    RegisterArray again(2);
    ASSERT_EQ(client_.RegisterRequest(kPeerAddress, kCodeReadRegisters, 641, 2, again), 1);
    EXPECT_EQ(again.Get(0), 22000);
    EXPECT_EQ(again.Get(1), 65535);

    RegisterArray measured(3);
    ASSERT_EQ(client_.RegisterRequest(kPeerAddress, kCodeReadMeasurements, 2303, 3, measured), 1);
    EXPECT_EQ(measured.Get(0), 5000);
    EXPECT_EQ(measured.Get(2), 65535);
}

TEST_P(LinkAgainstPeer, IdentifiesAndMovesBlocks) {
    Identification id{};
    ASSERT_EQ(client_.Identify(kPeerAddress, id), 1) << client_.LastErrorText();
    EXPECT_EQ(id, (Identification{208, 2, 0, 0, 1, 0, kPeerSerialNumber}));

    RegisterArray block(32);
    block.Set(0, 0x1234);
    block.Set(1, 0xFFFF);
    // Only 2 of the array's 32 registers are written, so register 31 is still expected to be 0 in
    // the full read below.
    ASSERT_EQ(client_.BlockRequest(kPeerAddress, kCodeWriteBlock, 0x100001, 0x8000, 2, block), 1)
        << client_.LastErrorText();
    RegisterArray read(32);
    ASSERT_EQ(client_.BlockRequest(kPeerAddress, kCodeReadBlock, 0x100001, 0x8000, 32, read), 1)
        << client_.LastErrorText();
    EXPECT_EQ(read.Get(0), 0x1234);
    EXPECT_EQ(read.Get(1), 0xFFFF);
    EXPECT_EQ(read.Get(31), 0);
}

TEST_P(LinkAgainstPeer, KeepsTheFailuresApart) {
    RegisterArray one(1);
    EXPECT_EQ(client_.ReadRegisters(kPeerAddress, 5000, 1, one), 0);
    // The texts are compared whole, so any change to the client's wording has to be made here too.
    EXPECT_EQ(client_.LastErrorText(), "Modbus: Exeption 2");
    EXPECT_EQ(client_.BlockRequest(kPeerAddress, kCodeReadBlock, 0x100002, 0x8000, 1, one), 0);
    EXPECT_EQ(client_.LastErrorText(), "Modbus: Exeption 4");
    // Nobody answers for address 6: the response timeout (one real second here).
    EXPECT_EQ(client_.ReadRegisters(kPeerAddress + 1, 518, 1, one), 0);
    EXPECT_EQ(client_.LastErrorText(), "Таймаут приема пакета");
    // The line is still in step afterwards.
    EXPECT_EQ(client_.ReadRegisters(kPeerAddress, 518, 1, one), 1);
    EXPECT_EQ(one.Get(0), 1);
}

TEST_P(LinkAgainstPeer, TheCommandLineToolPrintsWhatItReads) {
    const std::string command = std::string(TESMAR_LINK_TOOL) + " --line " + settings_ +
                                " --address " + std::to_string(kPeerAddress) + " clock";
    // pclose as the deleter closes the pipe and waits for the tool on every way out, a failed
    // assertion included.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 64> out{};
    ASSERT_TRUE(fgets(out.data(), out.size(), pipe.get()));
    EXPECT_STREQ(out.data(), "10.05.2026 11:58:12\n");
}

// The lambda names the instances by framing, for example ReadsAndWritesRegisters/ascii; names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Peer, LinkAgainstPeer,
                         ::testing::Values(Framing{"ascii", "115200,E,7,2"},
                                           Framing{"rtu", "115200,N,8,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesmar
