// The emulator driven through the wizard's own Modbus client over a pseudo-terminal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "emulators/recorder/recorder_clock.h"
#include "emulators/recorder/recorder_map.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_operations.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/emulators/recorder/signal_verdict.h"
#include "tests/support/fake_seams.h"

namespace emu::testing {
namespace {

using namespace recorder_map;
using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr int kAddress = 7;
constexpr std::uint32_t kPassword = (1111u << 16) | 2222u;

class RecorderEmulatorTest : public ::testing::Test {
protected:
    // Bits 7 give ASCII framing, 8 RTU, on both sides.
    void Start(std::vector<std::string> options, int bits = 7) {
        options.insert(options.end(),
                       {"--address", std::to_string(kAddress), "--serial", "4242", "--password",
                        "11112222", "--framing", bits == 7 ? "ascii" : "rtu"});
        emulator = std::make_unique<EmulatorProcess>(options);
        ASSERT_TRUE(emulator->Started());
        ASSERT_EQ(client.OpenPort(emulator->Line() + ",115200,E," + std::to_string(bits) + ",2"), 1)
            << client.LastErrorText();
    }

    std::vector<std::int32_t> Call(int code, int reg, std::vector<std::int32_t> values) {
        tesmar::RegisterArray array(values.size());
        array.PutAll(values);
        ok = client.RegisterRequest(kAddress, code, reg, static_cast<int>(values.size()), array);
        return {array.Values().begin(), array.Values().end()};
    }
    std::vector<std::int32_t> Write(int reg, std::vector<std::int32_t> values) {
        return Call(tesmar::kCodeWriteReadRegisters, reg, std::move(values));
    }
    std::vector<std::int32_t> Read(int reg, int count) {
        return Call(tesmar::kCodeReadRegisters, reg, std::vector<std::int32_t>(count, 0));
    }
    std::vector<std::int32_t> ReadBlock(std::int32_t block) {
        tesmar::RegisterArray array(kEventLogWords);
        ok = client.BlockRequest(kAddress, tesmar::kCodeReadBlock, block, kEventLogOffset,
                                 kEventLogWords, array);
        return {array.Values().begin(), array.Values().end()};
    }

    int LogIn() {
        loggedIn = false;
        prompts.passwords.push_back(kPassword);
        return operations.LoginCheck();
    }

    std::vector<std::uint16_t> Measured(std::uint16_t first, std::uint16_t count) {
        const auto values =
            Call(tesmar::kCodeReadMeasurements, first, std::vector<std::int32_t>(count));
        EXPECT_EQ(ok, 1) << client.LastErrorText();
        return {values.begin(), values.end()};
    }

    // Starts a recording whose start minute has already begun, as far as the recorder's clock
    // goes, so an armed event plays at once.
    void StartRecordingNow() {
        ASSERT_EQ(operations.SwitchToSetupMode(false, false), 1);
        ASSERT_EQ(LogIn(), 1);
        ASSERT_EQ(emulator->Control("clock set 2026-12-15 10:00:30"), "ok 2026-12-15 10:00:30");
        Write(kRecordingDay, {9845});
        Write(kStartMinute, {600, 600});
        Write(kMode, {kModeOperating});
        ASSERT_EQ(ok, 1) << client.LastErrorText();
        ASSERT_EQ(operations.ReadOperatingMode(), kModeOperating);
    }

    tesmar::SystemClock clock;
    std::ostringstream trace;
    tesmar::ModbusClient client{clock, trace};
    tesmar::testing::ScriptedPrompts prompts;
    std::int32_t address = kAddress;
    bool loggedIn = false;
    std::uint32_t password = 0;
    tesmar::RecorderLoginState login{address, loggedIn, password};
    tesmar::RecorderOperations operations{client, prompts, clock, login};
    std::unique_ptr<EmulatorProcess> emulator;
    int ok = 0;
};

TEST_F(RecorderEmulatorTest, IdentifiesItselfAndItsSerialNumber) {
    Start({});
    tesmar::Identification id{};
    ASSERT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
    EXPECT_EQ(id[0], 208);
    EXPECT_EQ(id[1], 2);
    EXPECT_EQ(id[6], 4242);
    EXPECT_THAT(Read(kSerialHigh, 2), ElementsAre(0, 4242));
}

TEST_F(RecorderEmulatorTest, OlderModelIdentifiesAsSuch) {
    Start({"--model", "1"});
    tesmar::Identification id{};
    ASSERT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
    EXPECT_EQ(id[1], 1);
}

TEST_F(RecorderEmulatorTest, PasswordAcceptedAndRejected) {
    Start({});
    EXPECT_THAT(Write(kPasswordHigh, {1111, 2222}), ElementsAre(1111, 2222));
    EXPECT_THAT(Write(kPasswordHigh, {1111, 2223}), ElementsAre(65535, 65535));
    Write(kScheme, {1});
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 1");

    // The wizard's login asks again after a refusal, and succeeds with the right digits.
    prompts.passwords = {(1111u << 16) | 2223u, kPassword};
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_THAT(prompts.Texts(), ElementsAre("Ошибка пароля"));
}

TEST_F(RecorderEmulatorTest, ModeStepsToSetupThroughItsBusyReplies) {
    Start({"--busy-ms", "150"});
    ASSERT_EQ(LogIn(), 1);
    Write(kMode, {1});
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    EXPECT_THAT(Read(kMode, 1), ElementsAre(1)) << "a started recording is confirmed at once";
    Write(kMode, {2});
    Read(kMode, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 6");

    // The patient read waits the busy period out; the switch then steps 3 and 0, each write
    // answered busy for a while.
    EXPECT_EQ(operations.ReadOperatingMode(), 2);
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 1);
    EXPECT_THAT(Read(kMode, 1), ElementsAre(0));
    EXPECT_THAT(prompts.Texts(), ::testing::IsEmpty());
}

TEST_F(RecorderEmulatorTest, ClockReadAndSet) {
    Start({});
    const auto now = Read(kClockHigh, 2);
    const std::int64_t seconds = std::int64_t{now[0]} * 65536 + now[1];
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(SecondsSince2000(clock.Now())),
                2);

    ASSERT_EQ(LogIn(), 1);
    EXPECT_THAT(Write(kClockHigh, {0, 10}), ElementsAre(0, 10));
    const auto set = Read(kClockHigh, 2);
    EXPECT_EQ(set[0], 0);
    EXPECT_GE(set[1], 10);
    EXPECT_LE(set[1], 12);
}

TEST_F(RecorderEmulatorTest, EverySignalReadsBackWithinTolerance) {
    Start({"--busy-ms", "0"});
    PrimaryTolerances primary;
    for (int s = 0; s < tesmar::kVoltageSignalCount; ++s) {
        ASSERT_EQ(emulator->Control("signal " + std::to_string(s + 1)),
                  "ok signal " + std::to_string(s + 1));
        const bool triangle = tesmar::PlaceOfSignal(s).page == tesmar::SignalPage::Triangle;
        ASSERT_EQ(LogIn(), 1);
        Write(kScheme, {triangle ? 1 : 0});
        const Verdict v = JudgeSignal(
            s, [&](std::uint16_t first, std::uint16_t count) { return Measured(first, count); });
        EXPECT_EQ(v.Failures(), 0) << "Сигнал " << s + 1;
    }
    for (int s = tesmar::kFirstEventSignal; s < tesmar::kSignalCount; ++s) {
        emulator->Control("signal " + std::to_string(s + 1));
        StartRecordingNow();
        const auto block = ReadBlock(kEventLogBlock);
        const EventVerdict v = JudgeEvent(s, {block.begin(), block.end()});
        EXPECT_TRUE(v.kind && v.level && v.duration) << "Сигнал " << s + 1;
    }
}

TEST_F(RecorderEmulatorTest, InjectedErrorPutsOneQuantityOutOfTolerance) {
    Start({});
    PrimaryTolerances primary;
    ASSERT_EQ(emulator->Control("signal 13"), "ok signal 13");
    ASSERT_EQ(emulator->Control("error k2u 0.4"), "ok error k2u 0.4");
    ASSERT_EQ(LogIn(), 1);
    Write(kScheme, {0});
    const Verdict v = JudgeSignal(
        12, [&](std::uint16_t first, std::uint16_t count) { return Measured(first, count); });
    EXPECT_FALSE(v.k2u);
    EXPECT_EQ(v.Failures(), 1);
}

TEST_F(RecorderEmulatorTest, DipAndOvervoltageAreReadFromTheLogUntilException4) {
    Start({"--busy-ms", "0"});
    ASSERT_EQ(emulator->Control("autoplay off"), "ok autoplay off");
    StartRecordingNow();
    EXPECT_EQ(emulator->Control("play dip 60 1000"), "ok played and logged");
    EXPECT_EQ(emulator->Control("play overvoltage 1.2 20000"), "ok played and logged");

    const auto block = ReadBlock(kEventLogBlock);
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    EXPECT_THAT(std::vector<std::int32_t>(block.begin(), block.begin() + 4),
                ElementsAre(100, 0x4000 | 2200, 2000, 0x8000 | 6600));
    ReadBlock(kEventLogBlock + 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 4");
}

struct FaultCase {
    const char* command;
    const char* text;
};

class FaultTest : public RecorderEmulatorTest,
                  public ::testing::WithParamInterface<std::tuple<int, FaultCase>> {};

TEST_P(FaultTest, ClientSeesTheRightErrorAndThenRecovers) {
    const auto [bits, fault] = GetParam();
    Start({}, bits);
    ASSERT_THAT(emulator->Control(fault.command), StartsWith("ok faults: "));
    Read(kSerialHigh, 2);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), fault.text);
    EXPECT_THAT(Read(kSerialHigh, 2), ElementsAre(0, 4242));
    EXPECT_EQ(ok, 1) << client.LastErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    AsciiAndRtu, FaultTest,
    ::testing::Combine(::testing::Values(7, 8),
                       ::testing::Values(FaultCase{"fault silence", "Таймаут приема пакета"},
                                         FaultCase{"fault busy", "Modbus: Exeption 6"},
                                         FaultCase{"fault exception 4", "Modbus: Exeption 4"},
                                         FaultCase{"fault checksum",
                                                   "Ошибка контрольной суммы пакета"},
                                         FaultCase{"fault drop 1 3", "Таймаут приема пакета"},
                                         FaultCase{"fault address", "Неверный ответ устройства"})));

// A serial device instead of its own pseudo-terminal: a connected pair stands in for a cable.
TEST_F(RecorderEmulatorTest, ServesAGivenSerialDevice) {
    char folder[] = "/tmp/recorder-cable-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string ends[] = {std::string(folder) + "/emulator", std::string(folder) + "/wizard"};
    const std::string pair[] = {"pty,raw,echo=0,link=" + ends[0], "pty,raw,echo=0,link=" + ends[1]};
    const pid_t socat = fork();
    if (socat == 0) {
        execlp("socat", "socat", pair[0].c_str(), pair[1].c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 300 && access(ends[1].c_str(), F_OK) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        EmulatorProcess cable({"--device", ends[0], "--address", "7"});
        EXPECT_TRUE(cable.Started());
        EXPECT_EQ(client.OpenPort(ends[1] + ",115200,E,7,2"), 1) << client.LastErrorText();
        tesmar::Identification id{};
        EXPECT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
        EXPECT_EQ(id[0], 208);
    }
    kill(socat, SIGTERM);
    waitpid(socat, nullptr, 0);
    rmdir(folder);
}

TEST_F(RecorderEmulatorTest, BusyBurstKeepsTheModeReadPolling) {
    Start({});
    ASSERT_THAT(emulator->Control("fault busy 3"), StartsWith("ok faults: busy x3"));
    EXPECT_EQ(operations.ReadOperatingMode(), 0);
    EXPECT_THAT(emulator->Control("status"), ::testing::HasSubstr("faults=none"));
}

}  // namespace
}  // namespace emu::testing
