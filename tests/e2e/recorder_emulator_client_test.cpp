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
#include "tesmar/link/modbus_client.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/operating_mode_read.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tests/e2e/real_time_driver.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/emulators/recorder/signal_verdict.h"
#include "tests/support/fake_seams.h"

namespace emu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Drives an emulator process from two sides: Modbus requests and recorder procedures go through
// the client over the line, while control commands choose signals, faults and the clock. Start
// must run before either side is used, because it creates the process and opens the client's port;
// the one test with its own device does both itself. The raw request helpers leave their result in
// a shared status field that the next request overwrites, whereas the procedures report through
// their own return values. Signals are judged from measurement registers or, for events, from the
// recording's log.
constexpr int kAddress = 7;
// The first four digits go in the high word and the last four in the low word, matching the
// "11112222" that Start gives the emulator and the pair 1111, 2222 written to the password
// register.
constexpr std::uint32_t kPassword = (1111u << 16) | 2222u;

class RecorderEmulatorTest : public ::testing::Test {
protected:
    // The procedures receive only the session, so the address must be in its record before any of
    // them runs; no connection procedure fills it in here.
    RecorderEmulatorTest() { record.modbusAddress = kAddress; }

    // Bits 7 give ASCII framing, 8 RTU, on both sides.
    void Start(std::vector<std::string> options, int bits = 7) {
        // Tests pass only what is special to them; the address, serial number 4242 and password
        // are fixed here because expectations throughout rely on them.
        options.insert(options.end(),
                       {"--address", std::to_string(kAddress), "--serial", "4242", "--password",
                        "11112222", "--framing", bits == 7 ? "ascii" : "rtu"});
        emulator = std::make_unique<EmulatorProcess>(options);
        ASSERT_TRUE(emulator->Started());
        ASSERT_EQ(client.OpenPort(emulator->Line() + ",115200,E," + std::to_string(bits) + ",2"), 1)
            << client.LastErrorText();
    }

    // One array carries the values out and the reply back, so its length sets the register count.
    // It is returned even when the request fails, so check ok before relying on the contents.
    std::vector<std::int32_t> Call(int code, int reg, std::vector<std::int32_t> values) {
        tesmar::RegisterArray array(values.size());
        array.PutAll(values);
        ok = client.RegisterRequest(kAddress, code, reg, static_cast<int>(values.size()), array);
        return {array.Values().begin(), array.Values().end()};
    }
    // Returns what the recorder answered, which need not be what was sent: a wrong password comes
    // back as 65535, 65535.
    std::vector<std::int32_t> Write(int reg, std::vector<std::int32_t> values) {
        return Call(tesmar::kCodeWriteReadRegisters, reg, std::move(values));
    }
    // The zeros only give the array its length; the reply replaces them on success.
    std::vector<std::int32_t> Read(int reg, int count) {
        return Call(tesmar::kCodeReadRegisters, reg, std::vector<std::int32_t>(count, 0));
    }
    std::vector<std::int32_t> ReadBlock(std::int32_t block) {
        tesmar::RegisterArray array(tesmar::kEventLogBlockWords);
        ok = client.BlockRequest(kAddress, tesmar::kCodeReadBlock, block, tesmar::kEventLogOffset,
                                 tesmar::kEventLogBlockWords, array);
        return {array.Values().begin(), array.Values().end()};
    }

    // Clearing the flag lets a test log in repeatedly, each time starting as not logged in, with
    // one correct password queued for the prompt.
    bool LogIn() {
        record.loggedIn = false;
        prompts.passwords.push_back(kPassword);
        tesmar::LogIn login(session);
        return tesmar::testing::RunInRealTime(login).Succeeded();
    }
    bool SwitchToSetupMode() {
        tesmar::SetupModeSwitch modeSwitch(session, clock,
                                           {.askConfirmation = false, .silent = false});
        return tesmar::testing::RunInRealTime(modeSwitch).Succeeded();
    }
    // Waits through busy replies, where a plain Read of the mode register fails on the first one
    // with exception 6. It leaves ok untouched.
    int ReadOperatingMode() {
        tesmar::OperatingModeRead read(session, clock);
        tesmar::testing::RunInRealTime(read);
        return read.Mode();
    }

    // Has the shape the signal judge's callback needs. The check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    std::vector<std::uint16_t> Measured(std::uint16_t first, std::uint16_t count) {
        const auto values =
            Call(tesmar::kCodeReadMeasurements, first, std::vector<std::int32_t>(count));
        EXPECT_EQ(ok, 1) << client.LastErrorText();
        return {values.begin(), values.end()};
    }

    // Starts a recording whose start minute has already begun, as far as the recorder's clock
    // goes, so an armed event plays at once.
    void StartRecordingNow() {
        // Callers may loop, so a recording from the previous turn can still be running: return to
        // setup mode first, then log in before the register writes.
        ASSERT_TRUE(SwitchToSetupMode());
        ASSERT_TRUE(LogIn());
        ASSERT_EQ(emulator->Control("clock set 2026-12-15 10:00:30"), "ok 2026-12-15 10:00:30");
        // Days count from 2000-01-01: the 26 years to 2026 hold 9497 days and 15 December is 348
        // days further, giving 9845. Minute 600 is 10:00, thirty seconds before the clock just
        // set.
        Write(tesmar::kRegClockDay, {9845});
        Write(tesmar::kRegRecordingStart, {600, 600});
        Write(tesmar::kRegOperatingMode, {tesmar::kOperatingModeWork});
        ASSERT_EQ(ok, 1) << client.LastErrorText();
        ASSERT_EQ(ReadOperatingMode(), tesmar::kOperatingModeWork);
    }

    tesmar::SystemClock clock;
    std::ostringstream trace;
    tesmar::ModbusClient client{clock, trace};
    tesmar::testing::ScriptedPrompts prompts;
    tesmar::VerificationRecord record;
    tesmar::RecorderSession session{client, prompts, record};
    std::unique_ptr<EmulatorProcess> emulator;
    // Result of the latest Call or ReadBlock: 1 on success, 0 on failure, when the client's
    // LastErrorText says why.
    int ok = 0;
};

TEST_F(RecorderEmulatorTest, IdentifiesItselfAndItsSerialNumber) {
    Start({});
    tesmar::Identification id{};
    ASSERT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
    // Entry 1 follows the --model option and is 2 when none is given. Entry 6 holds the serial
    // number as one value, while the registers below split it into a high and a low word.
    EXPECT_EQ(id[0], 208);
    EXPECT_EQ(id[1], 2);
    EXPECT_EQ(id[6], 4242);
    EXPECT_THAT(Read(tesmar::kRegSerialNumber, 2), ElementsAre(0, 4242));
}

TEST_F(RecorderEmulatorTest, TheHarnessShowsStatusFieldsAndWhyAStartFailed) {
    Start({});
    EXPECT_THAT(emulator->Output(), StartsWith("recorder-emulator: line /dev/pts/"));
    Read(tesmar::kRegSerialNumber, 2);
    EXPECT_EQ(emulator->Status("mode"), "0");
    EXPECT_EQ(emulator->Status("last"), "read 0 x2 -> ok");
    EXPECT_EQ(emulator->Status("faults"), "none");
    // An unknown field reads as an empty string, so a misspelt name in a test compares as empty.
    EXPECT_EQ(emulator->Status("nonsense"), "");

    // A Modbus address is one byte, so 300 must stop the process from starting, and its output
    // must name the option at fault.
    const EmulatorProcess refused({"--address", "300"});
    EXPECT_FALSE(refused.Started());
    EXPECT_THAT(refused.Output(), ::testing::HasSubstr("--address"));
}

TEST_F(RecorderEmulatorTest, OlderModelIdentifiesAsSuch) {
    Start({"--model", "1"});
    tesmar::Identification id{};
    ASSERT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
    EXPECT_EQ(id[1], 1);
}

TEST_F(RecorderEmulatorTest, PasswordAcceptedAndRejected) {
    Start({});
    EXPECT_THAT(Write(tesmar::kRegPassword, {1111, 2222}), ElementsAre(1111, 2222));
    // A wrong password is no Modbus error: the request is answered, with 65535 in both words. It
    // also ends the login granted just above, so the next write is refused with exception 1.
    EXPECT_THAT(Write(tesmar::kRegPassword, {1111, 2223}), ElementsAre(65535, 65535));
    Write(tesmar::kRegConnectionScheme, {1});
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 1");

    // The wizard's login asks again after a refusal, and succeeds with the right digits.
    prompts.passwords = {(1111u << 16) | 2223u, kPassword};
    tesmar::LogIn login(session);
    EXPECT_TRUE(tesmar::testing::RunInRealTime(login).Succeeded());
    // Exactly one message: the first queued password is refused, the second passes without a word.
    EXPECT_THAT(prompts.Texts(), ElementsAre("Ошибка пароля"));
}

TEST_F(RecorderEmulatorTest, ModeStepsToSetupThroughItsBusyReplies) {
    Start({"--busy-ms", "150"});
    ASSERT_TRUE(LogIn());
    Write(tesmar::kRegOperatingMode, {1});
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    EXPECT_THAT(Read(tesmar::kRegOperatingMode, 1), ElementsAre(1))
        << "a started recording is confirmed at once";
    // Unlike mode 1, this change starts the 150 ms busy period, and the single Read right after it
    // falls inside.
    Write(tesmar::kRegOperatingMode, {2});
    Read(tesmar::kRegOperatingMode, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 6");

    // The patient read waits the busy period out; the switch then steps 3 and 0, each write
    // answered busy for a while.
    EXPECT_EQ(ReadOperatingMode(), 2);
    EXPECT_TRUE(SwitchToSetupMode());
    EXPECT_THAT(Read(tesmar::kRegOperatingMode, 1), ElementsAre(0));
    EXPECT_THAT(prompts.Texts(), ::testing::IsEmpty());
}

TEST_F(RecorderEmulatorTest, ClockReadAndSet) {
    Start({});
    const auto now = Read(tesmar::kRegClock, 2);
    // The high word comes first: midnight of 2026-12-15 is 850608000 seconds after 2000, read as
    // 12979 and 16256. The 64-bit operand keeps the product from overflowing once the high word
    // reaches 32768.
    const std::int64_t seconds = std::int64_t{now[0]} * 65536 + now[1];
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(SecondsSince2000(clock.Now())),
                2);

    ASSERT_TRUE(LogIn());
    EXPECT_THAT(Write(tesmar::kRegClock, {0, 10}), ElementsAre(0, 10));
    const auto set = Read(tesmar::kRegClock, 2);
    EXPECT_EQ(set[0], 0);
    // The clock runs on between the write and this read, so up to two seconds more than the 10
    // written are accepted.
    EXPECT_GE(set[1], 10);
    EXPECT_LE(set[1], 12);
}

TEST_F(RecorderEmulatorTest, EverySignalReadsBackWithinTolerance) {
    Start({"--busy-ms", "0"});
    // Control commands number signals from 1 while the code counts from 0, hence s + 1 in each
    // command and message.
    for (int s = 0; s < tesmar::kVoltageSignalCount; ++s) {
        ASSERT_EQ(emulator->Control("signal " + std::to_string(s + 1)),
                  "ok signal " + std::to_string(s + 1));
        const bool triangle = tesmar::PlaceOfSignal(s).page == tesmar::SignalPage::Triangle;
        ASSERT_TRUE(LogIn());
        // The connection scheme must match the page the signal belongs to, 1 for triangle and 0
        // otherwise, before its measurements are judged.
        Write(tesmar::kRegConnectionScheme, {triangle ? 1 : 0});
        const Verdict v = JudgeSignal(
            s, [&](std::uint16_t first, std::uint16_t count) { return Measured(first, count); },
            kPrimary);
        EXPECT_EQ(v.Failures(), 0) << "Сигнал " << s + 1;
    }
    // Event signals are judged from the log, not from measurement registers. The signal is chosen
    // before the recording starts, because the start is what plays it.
    for (int s = tesmar::kFirstEventSignal; s < tesmar::kSignalCount; ++s) {
        emulator->Control("signal " + std::to_string(s + 1));
        StartRecordingNow();
        const auto block = ReadBlock(tesmar::kBlockEventLogFirst);
        const EventVerdict v = JudgeEvent(s, {block.begin(), block.end()}, kPrimary);
        EXPECT_TRUE(v.kind && v.level && v.duration) << "Сигнал " << s + 1;
    }
}

TEST_F(RecorderEmulatorTest, InjectedErrorPutsOneQuantityOutOfTolerance) {
    Start({});
    ASSERT_EQ(emulator->Control("signal 13"), "ok signal 13");
    ASSERT_EQ(emulator->Control("error k2u 0.4"), "ok error k2u 0.4");
    ASSERT_TRUE(LogIn());
    Write(tesmar::kRegConnectionScheme, {0});
    const Verdict v = JudgeSignal(
        12, [&](std::uint16_t first, std::uint16_t count) { return Measured(first, count); },
        kPrimary);
    EXPECT_FALSE(v.k2u);
    // Together with the check above, this shows that the injected error moved k2u and nothing
    // else.
    EXPECT_EQ(v.Failures(), 1);
}

TEST_F(RecorderEmulatorTest, DipAndOvervoltageAreReadFromTheLogUntilException4) {
    Start({"--busy-ms", "0"});
    // With autoplay off the log holds only the two events played by hand below, in that order.
    ASSERT_EQ(emulator->Control("autoplay off"), "ok autoplay off");
    StartRecordingNow();
    EXPECT_EQ(emulator->Control("play dip 60 1000"), "ok played and logged");
    EXPECT_EQ(emulator->Control("play overvoltage 1.2 20000"), "ok played and logged");

    const auto block = ReadBlock(tesmar::kBlockEventLogFirst);
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    // Each event takes two words. The first is its length in 10 ms units: 1000 ms gives 100 and
    // 20000 ms gives 2000. The second joins a kind bit, 0x4000 for the dip and 0x8000 for the
    // overvoltage, with a level on a scale where nominal comes to 5500: a dip of 60 percent leaves
    // 2200, and 1.2 times nominal is 6600.
    EXPECT_THAT(std::vector<std::int32_t>(block.begin(), block.begin() + 4),
                ElementsAre(100, 0x4000 | 2200, 2000, 0x8000 | 6600));
    // Both events fit in the first block; exception 4 on the next one tells a reader that the log
    // has ended.
    ReadBlock(tesmar::kBlockEventLogFirst + 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 4");
}

// The parameter is the bits argument of Start, so 7 runs the test over ASCII framing and 8 over
// RTU.
class DipsPageTest : public RecorderEmulatorTest, public ::testing::WithParamInterface<int> {};

// The dips page's start and read-out, request by request, over either framing: the recording
// starts at the minute asked for on the emulator's clock, which the test moves there.
TEST_P(DipsPageTest, RecordingStartsAtTheRequestedMinuteAndItsLogIsRead) {
    Start({}, GetParam());
    ASSERT_EQ(emulator->Control("signal 19"), "ok signal 19");  // a dip to 0 V for 10 ms
    ASSERT_TRUE(LogIn());
    Write(tesmar::kRegOperatingMode, {tesmar::kOperatingModeWork});
    ASSERT_TRUE(SwitchToSetupMode()) << "through the busy replies";

    // Words 65535 and 0 in turn: the data that can mimic an RTU frame.
    const std::pair<int, int> configuration[] = {{0x1000, 20}, {0x1000, 5},  {0x1100, 26},
                                                 {0x111A, 50}, {0x114C, 50}, {0x117E, 50}};
    // Each pair is an offset and a word count. The last four follow on without gaps (0x1100 + 26 =
    // 0x111A, then steps of 50), while 0x1000 is written twice, first 20 words and then 5.
    for (const auto& [offset, count] : configuration) {
        tesmar::RegisterArray words(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The values alternate in pairs: 65535, 65535, 0, 0, and so on.
            words.Set(static_cast<std::size_t>(i), i % 4 < 2 ? 65535 : 0);
        }
        ASSERT_EQ(client.BlockRequest(kAddress, tesmar::kCodeWriteBlock,
                                      tesmar::kBlockEventConfiguration, offset, count, words),
                  1)
            << client.LastErrorText();
    }
    // Set a moment before the clock is read, so that the read finds the same second.
    ASSERT_EQ(emulator->Control("clock set 2026-12-15 01:00:29"), "ok 2026-12-15 01:00:29");
    Write(tesmar::kRegDipsProgrammeName, {61135, 58850, 60144, 224, 8192});
    Write(tesmar::kRegConnectionScheme, {tesmar::kConnectionSchemeStar});
    Write(tesmar::kRegNominalVoltage, {22000});
    Write(769, {0});
    const auto clock = Read(tesmar::kRegClock, 2);
    const std::int64_t seconds = std::int64_t{clock[0]} * 65536 + clock[1];
    // 01:00:29 is 3600 + 29 seconds into the day. One second later the sum below would round to
    // minute 62 instead of 61.
    ASSERT_EQ(seconds % 86400, 3629);
    // Adding 90 before the whole division picks a minute that begins 31 to 90 seconds ahead, never
    // one already under way. Here (3629 + 90) / 60 is 61, or 01:01, which is 31 seconds away.
    const auto minute = static_cast<std::int32_t>((seconds % 86400 + 90) / 60);
    EXPECT_EQ(minute, 61);
    Write(tesmar::kRegClockDay, {static_cast<std::int32_t>(seconds / 86400)});
    Write(tesmar::kRegRecordingStart, {minute, minute});
    for (const int pair : tesmar::kRegRecordingZeroPairs) {
        Write(pair, {0, 0});
    }
    Write(673, {0});
    EXPECT_THAT(Write(tesmar::kRegOperatingMode, {tesmar::kOperatingModeWork}), ElementsAre(1));
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    EXPECT_THAT(Read(tesmar::kRegOperatingMode, 1), ElementsAre(1));
    EXPECT_THAT(emulator->Control("status"),
                ::testing::HasSubstr("recording=yes start=2026-12-15 01:01:00"));

    ReadBlock(tesmar::kBlockEventLogFirst);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 4") << "nothing before the start minute";
    // Moves the emulator's clock to the recording's start, so the test need not wait out the
    // remaining seconds.
    ASSERT_EQ(emulator->Control("clock start"), "ok 2026-12-15 01:01:00");
    EXPECT_EQ(ReadOperatingMode(), tesmar::kOperatingModeWork);
    const auto block = ReadBlock(tesmar::kBlockEventLogFirst);
    ASSERT_EQ(ok, 1) << client.LastErrorText();
    // One unit of 10 ms, then the dip bit with level 0 for a dip to 0 V; the zero after it shows
    // that no second event follows.
    EXPECT_THAT(std::vector<std::int32_t>(block.begin(), block.begin() + 3),
                ElementsAre(1, tesmar::kEventDipBit, 0));
    ReadBlock(tesmar::kBlockEventLogFirst + 1);
    EXPECT_EQ(client.LastErrorText(), "Modbus: Exeption 4");
}

INSTANTIATE_TEST_SUITE_P(AsciiAndRtu, DipsPageTest, ::testing::Values(7, 8));

// A control command that arms one fault, and the exact error text the client must then report.
struct FaultCase {
    const char* command;
    const char* text;
};

// Crosses the framing, given as bits, with the fault cases, so each fault is met in both ASCII and
// RTU.
class FaultTest : public RecorderEmulatorTest,
                  public ::testing::WithParamInterface<std::tuple<int, FaultCase>> {};

TEST_P(FaultTest, ClientSeesTheRightErrorAndThenRecovers) {
    const auto [bits, fault] = GetParam();
    Start({}, bits);
    ASSERT_THAT(emulator->Control(fault.command), StartsWith("ok faults: "));
    Read(tesmar::kRegSerialNumber, 2);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(client.LastErrorText(), fault.text);
    // The fault covers a single request. The same read must now succeed, so nothing left over from
    // the spoiled exchange may be taken for its answer.
    EXPECT_THAT(Read(tesmar::kRegSerialNumber, 2), ElementsAre(0, 4242));
    EXPECT_EQ(ok, 1) << client.LastErrorText();
}

// Silence and drop expect the same text, because the client ends both by timing out.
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

class LineNoiseTest : public RecorderEmulatorTest, public ::testing::WithParamInterface<int> {};

// Noise before each reply costs the client nothing: every read gets its answer at once.
TEST_P(LineNoiseTest, RepliesAfterNoiseAreStillHeard) {
    Start({}, GetParam());
    ASSERT_THAT(emulator->Control("fault noise 3"), StartsWith("ok faults: noise x3"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(Read(tesmar::kRegSerialNumber, 2), ElementsAre(0, 4242));
        EXPECT_EQ(ok, 1) << client.LastErrorText();
    }
    // The same noise before a much longer reply, read in one request.
    tesmar::RegisterArray block(tesmar::kHarmonicCount);
    ASSERT_THAT(emulator->Control("fault noise"), StartsWith("ok faults: noise x1"));
    EXPECT_EQ(client.RegisterRequest(kAddress, tesmar::kCodeReadMeasurements,
                                     tesmar::kRegHarmonicsPhaseA, tesmar::kHarmonicCount, block),
              1)
        << client.LastErrorText();
    // Shows that the noise was really spent on the reads above; otherwise they would have proved
    // nothing.
    EXPECT_THAT(emulator->Control("status"), ::testing::HasSubstr("faults=none"));
}

INSTANTIATE_TEST_SUITE_P(AsciiAndRtu, LineNoiseTest, ::testing::Values(7, 8));

// A serial device instead of its own pseudo-terminal: a connected pair stands in for a cable.
TEST_F(RecorderEmulatorTest, ServesAGivenSerialDevice) {
    char folder[] = "/tmp/recorder-cable-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string ends[] = {std::string(folder) + "/emulator", std::string(folder) + "/wizard"};
    const std::string pair[] = {"pty,raw,echo=0,link=" + ends[0], "pty,raw,echo=0,link=" + ends[1]};
    // The child becomes socat, which joins two pseudo-terminals and links them under the names in
    // ends.
    const pid_t socat = fork();
    if (socat == 0) {
        execlp("socat", "socat", pair[0].c_str(), pair[1].c_str(), nullptr);
        // Reached only if socat cannot be started. _exit leaves without running the test program's
        // exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    // Waits up to 3 seconds (300 * 10 ms) for the second link; socat opens its addresses in order,
    // so by then the first exists too.
    for (int i = 0; i < 300 && access(ends[1].c_str(), F_OK) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        // The inner scope stops the emulator before its cable is taken away. The checks inside are
        // EXPECT, since a fatal one would return early and leave socat and the folder behind.
        EmulatorProcess cable({"--device", ends[0], "--address", "7"});
        EXPECT_TRUE(cable.Started());
        EXPECT_EQ(client.OpenPort(ends[1] + ",115200,E,7,2"), 1) << client.LastErrorText();
        tesmar::Identification id{};
        EXPECT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
        EXPECT_EQ(id[0], 208);
    }
    kill(socat, SIGTERM);
    // Waiting reaps the child and also lets socat remove its links on exit; rmdir works only on an
    // empty folder, so it must come after.
    waitpid(socat, nullptr, 0);
    rmdir(folder);
}

TEST_F(RecorderEmulatorTest, BusyBurstKeepsTheModeReadPolling) {
    Start({});
    ASSERT_THAT(emulator->Control("fault busy 3"), StartsWith("ok faults: busy x3"));
    // Three busy replies are polled through and the fourth request gets mode 0; the status check
    // below confirms that all three were used up.
    EXPECT_EQ(ReadOperatingMode(), 0);
    EXPECT_THAT(emulator->Control("status"), ::testing::HasSubstr("faults=none"));
}

}  // namespace
}  // namespace emu::testing
