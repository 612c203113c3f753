// Several recorders on one calibrator: on lines of their own or as addresses on one bus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulators/recorder/bench.h"
#include "emulators/recorder/control_commands.h"
#include "emulators/recorder/modbus_responder.h"
#include "tests/support/fake_seams.h"

namespace emu {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// As registers this is the pair {1, 2}, high word first, which the tests below write to log in.
constexpr std::uint32_t kPassword = 0x00010002;

// The serial number fills two registers, high word first, so 501 is read as {0, 501}.
const tesmar::ModbusRequest kReadSerial = tesmar::ReadRegistersRequest{
    tesmar::kFunctionReadHoldingRegisters, tesmar::kRegSerialNumber, 2};
const tesmar::ModbusRequest kReadMain = tesmar::ReadRegistersRequest{
    tesmar::kFunctionReadInputRegisters, tesmar::kRegMainBlock, tesmar::kMainBlockCount};

std::vector<RecorderSettings> Settings(std::vector<std::uint32_t> serials) {
    std::vector<RecorderSettings> all;
    for (const std::uint32_t serial : serials) {
        RecorderSettings s;
        s.serialNumber = serial;
        s.password = kPassword;
        // Without a busy time the tests can go on right after a mode change.
        s.busyAfterModeChange = std::chrono::milliseconds(0);
        all.push_back(s);
    }
    return all;
}

// Three recorders (serial numbers 501, 502, 503) on one calibrator; recorders 1 and 3 share an
// RS-485 bus at addresses 10 and 30, recorder 2 has a line of its own at address 10.
class BenchTest : public ::testing::TestWithParam<tesmar::FramingKind> {
protected:
    // The address is kept beside the reply so that a test can tell which recorder on the bus
    // answered.
    struct Frame {
        std::uint8_t address;
        tesmar::ModbusReply reply;
    };

    // Every frame the responder sends back for one request to `address`.
    std::vector<Frame> Ask(ModbusResponder& line, std::uint8_t address,
                           const tesmar::ModbusRequest& r) {
        // Requests and replies with the same function code are laid out differently, so each
        // direction gets a framing of its own.
        const auto request = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Request);
        const auto bytes = line.Receive(request->Encode({address, tesmar::EncodeRequest(r)}));
        const auto replies = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Reply);
        std::vector<Frame> frames;
        // When no frame comes back the loop does not run and the result stays empty, which is how
        // the tests recognise silence. A frame that is not complete fails the check instead of
        // passing for silence.
        for (const auto& event : replies->Push(bytes)) {
            EXPECT_EQ(event.status, tesmar::FrameStatus::Complete);
            frames.push_back({event.frame.address, tesmar::DecodeReply(event.frame.pdu).value});
        }
        return frames;
    }
    // The words of the one reply from `address`, or nothing when it did not answer just so.
    std::optional<std::vector<std::uint16_t>> Words(ModbusResponder& line, std::uint8_t address,
                                                    const tesmar::ModbusRequest& r) {
        const std::vector<Frame> frames = Ask(line, address, r);
        if (frames.size() != 1 || frames[0].address != address) {
            return std::nullopt;
        }
        // A refusal holds an ExceptionReply, so get_if gives null and the caller sees no words,
        // just as for silence. Tests that need to tell the two apart call Ask.
        const auto* words = std::get_if<tesmar::RegistersReply>(&frames[0].reply);
        if (!words) {
            return std::nullopt;
        }
        return words->values;
    }
    std::string Run(const std::string& line) { return commands.Execute(line).text; }

    // Members are built in this order: the positions need the clock, and the responders and
    // commands take pointers to the positions, so these must be declared after them and are
    // destroyed before them.
    tesmar::testing::FakeClock clock;
    Positions positions{Settings({501, 502, 503}), clock, 1};
    ModbusResponder bus{{{10, &positions.At(1)}, {30, &positions.At(3)}}, GetParam()};
    // Address 10 is also recorder 1's on the bus; the two do not clash because each responder is a
    // separate line.
    ModbusResponder own{positions.At(2), GetParam(), 10};
    ControlCommands commands{positions.All()};
};

TEST_P(BenchTest, EachRecorderAnswersWithItsOwnSerialNumber) {
    EXPECT_EQ(Words(bus, 10, kReadSerial), (std::vector<std::uint16_t>{0, 501}));
    EXPECT_EQ(Words(own, 10, kReadSerial), (std::vector<std::uint16_t>{0, 502}));
    EXPECT_EQ(Words(bus, 30, kReadSerial), (std::vector<std::uint16_t>{0, 503}));
}

TEST_P(BenchTest, OnTheBusOnlyTheAddressedRecorderAnswersAndOthersAreSilent) {
    for (const std::uint8_t address : {10, 30}) {
        const std::vector<Frame> frames = Ask(bus, address, kReadSerial);
        ASSERT_EQ(frames.size(), 1u) << int{address};
        EXPECT_EQ(frames[0].address, address);
    }
    // Nobody on the bus has these: no answer at all, not even an exception.
    for (const std::uint8_t address : {1, 20, 29, 31, 255}) {
        EXPECT_THAT(Ask(bus, address, kReadSerial), ::testing::IsEmpty()) << int{address};
    }
    // Recorder 2's own line does not carry the bus's address 30.
    EXPECT_THAT(Ask(own, 30, kReadSerial), ::testing::IsEmpty());
    // A request for a foreign address is not even noted as recorder 2's last request.
    EXPECT_EQ(positions.At(2).lastRequest, "none");
}

TEST_P(BenchTest, EveryRecorderSeesTheSameCalibratorSignal) {
    // Whole blocks are compared for equality below, so the noise of each recorder has to be off
    // first.
    for (const char* k : {"1", "2", "3"}) {
        EXPECT_EQ(Run(std::string("recorder ") + k + " noise off"), "ok noise off");
    }
    // The signal command is given once without a recorder number and twice through different
    // recorders; each time it must move the one shared calibrator.
    for (const std::string& command : {std::string("signal 13"), std::string("recorder 3 signal 4"),
                                       std::string("recorder 2 signal 1")}) {
        ASSERT_THAT(Run(command), StartsWith("ok signal")) << command;
        const auto first = Words(bus, 10, kReadMain);
        ASSERT_TRUE(first) << command;
        EXPECT_EQ(Words(own, 10, kReadMain), first) << command;
        EXPECT_EQ(Words(bus, 30, kReadMain), first) << command;
    }
    // And a different one moves them all: signal 1 is not signal 13.
    Run("signal 13");
    const auto thirteen = Words(own, 10, kReadMain);
    Run("signal 1");
    EXPECT_NE(Words(own, 10, kReadMain), thirteen);
}

TEST_P(BenchTest, LoginClockAndErrorsArePerRecorder) {
    // One exchange both writes the two password words and reads two registers back from the same
    // place.
    const tesmar::ModbusRequest login =
        tesmar::ReadWriteRegistersRequest{tesmar::kRegPassword, 2, tesmar::kRegPassword, {1, 2}};
    // Only address 30 is sent the password, so recorder 3 alone may become logged in.
    ASSERT_TRUE(Words(bus, 30, login));
    EXPECT_TRUE(positions.At(3).recorder.Status().loggedIn);
    EXPECT_FALSE(positions.At(1).recorder.Status().loggedIn);
    EXPECT_FALSE(positions.At(2).recorder.Status().loggedIn);

    EXPECT_EQ(Run("recorder 2 clock set 2030-01-02 03:04:05"), "ok 2030-01-02 03:04:05");
    EXPECT_EQ(Run("recorder 2 clock"), "ok 2030-01-02 03:04:05");
    // A command without a number goes to recorder 1, whose clock must not have followed recorder
    // 2's.
    EXPECT_EQ(Run("clock"), "ok 2026-12-15 09:05:00");
    EXPECT_EQ(Run("recorder 3 clock"), "ok 2026-12-15 09:05:00");

    Run("signal 1");
    // With noise left on, the difference checked below would not be exactly the error that was
    // set.
    for (const char* k : {"1", "2", "3"}) {
        Run(std::string("recorder ") + k + " noise off");
    }
    EXPECT_EQ(Run("recorder 3 error frequency 0.5"), "ok error frequency 0.5");
    const auto sound = Words(bus, 10, kReadMain);
    const auto faulty = Words(bus, 30, kReadMain);
    ASSERT_TRUE(sound && faulty);
    // The frequency register counts hundredths of a hertz, so an error of 0.5 Hz adds 50.
    EXPECT_EQ((*faulty)[tesmar::kMainWordFrequency], (*sound)[tesmar::kMainWordFrequency] + 50);
    EXPECT_EQ(Words(own, 10, kReadMain), sound);

    // Logging recorder 2 out must leave the login of recorder 3 alone.
    EXPECT_EQ(Run("recorder 2 logout"), "ok logged out");
    EXPECT_TRUE(positions.At(3).recorder.Status().loggedIn);
}

TEST_P(BenchTest, SilenceOnOneRecorderLeavesTheOthersAnswering) {
    EXPECT_EQ(Run("recorder 3 fault silence 2"), "ok faults: silence x2");
    EXPECT_THAT(Run("status"), HasSubstr("faults=none"));
    EXPECT_THAT(Run("recorder 2 status"), HasSubstr("faults=none"));
    EXPECT_THAT(Run("recorder 3 status"), HasSubstr("faults=silence x2"));
    // Each unanswered request uses up one of the two silences. The requests to the other recorders
    // in between do not count, so recorder 3 answers again on its third request.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THAT(Ask(bus, 30, kReadSerial), ::testing::IsEmpty());
        EXPECT_EQ(Words(bus, 10, kReadSerial), (std::vector<std::uint16_t>{0, 501}));
        EXPECT_EQ(Words(own, 10, kReadSerial), (std::vector<std::uint16_t>{0, 502}));
    }
    // The request is still noted although nothing was sent back; "read 0 x2" is the start register
    // and the count of kReadSerial.
    EXPECT_EQ(positions.At(3).lastRequest, "read 0 x2 -> no reply (fault)");
    EXPECT_EQ(Words(bus, 30, kReadSerial), (std::vector<std::uint16_t>{0, 503}));

    // A fault without a recorder number is recorder 1's, as with a single recorder.
    EXPECT_EQ(Run("fault busy"), "ok faults: busy x1");
    // Recorder 3 is asked while the fault is still pending on recorder 1, which shows that it
    // neither suffers the fault nor uses it up.
    EXPECT_EQ(Words(bus, 30, kReadSerial), (std::vector<std::uint16_t>{0, 503}));
    const std::vector<Frame> busy = Ask(bus, 10, kReadSerial);
    ASSERT_EQ(busy.size(), 1u);
    // The exception names the function of the refused request, 0x03, and code 6, the Modbus code
    // for a busy device.
    EXPECT_EQ(busy[0].reply, tesmar::ModbusReply(tesmar::ExceptionReply{0x03, 6}));
}

TEST_P(BenchTest, PlayedEventReachesEveryRecorderWhoseRecordingRuns) {
    // With autoplay off, the event counts below come from the play commands alone.
    for (const char* k : {"1", "2", "3"}) {
        Run(std::string("recorder ") + k + " autoplay off");
    }
    // Recorders 1 and 3 record from the start of today; recorder 2 does not record.
    for (const int k : {1, 3}) {
        Recorder& r = positions.At(k).recorder;
        // The login comes first and the switch to work mode last, once the day and the start are
        // in place. Each step is asserted, since a refused one would leave no recording to log
        // into.
        ASSERT_FALSE(
            r.WriteRead(tesmar::kRegPassword, {1, 2}, tesmar::kRegPassword, 2).IsRefusal());
        // The day register takes whole days, so the seconds of the clock are divided by 86400 and
        // the time of day is dropped.
        const auto day = static_cast<std::uint16_t>(r.Clock().Seconds() / 86400);
        ASSERT_FALSE(r.WriteRead(tesmar::kRegClockDay, {day}, tesmar::kRegClockDay, 1).IsRefusal());
        // A start of zero is midnight of that day, which the clock at 09:05 has already passed, so
        // the recording runs at once.
        ASSERT_FALSE(r.WriteRead(tesmar::kRegRecordingStart, {0, 0}, tesmar::kRegRecordingStart, 2)
                         .IsRefusal());
        ASSERT_FALSE(r.WriteRead(tesmar::kRegOperatingMode, {tesmar::kOperatingModeWork},
                                 tesmar::kRegOperatingMode, 1)
                         .IsRefusal());
    }
    // The event is played by the calibrator, so it reaches recorders 1 and 3 although the command
    // names recorder 2, which logs nothing itself.
    EXPECT_EQ(Run("recorder 2 play dip 50 100"), "ok played; logged by recorder 1, 3");
    EXPECT_EQ(positions.At(1).recorder.Status().events, 1u);
    EXPECT_EQ(positions.At(2).recorder.Status().events, 0u);
    EXPECT_EQ(positions.At(3).recorder.Status().events, 1u);
    EXPECT_EQ(Run("signal 19"), "ok signal 19");
    // Without arguments play uses the selected signal, here event signal 19, and adds a second
    // event to each running recording.
    EXPECT_EQ(Run("play"), "ok played; logged by recorder 1, 3");
    EXPECT_EQ(positions.At(3).recorder.Status().events, 2u);
}

TEST_P(BenchTest, RecorderNumberOutsideTheBenchIsRefusedAndChangesNothing) {
    // The three status lines together serve as a snapshot to compare with after the refused
    // commands.
    const std::string before =
        Run("recorder 1 status") + Run("recorder 2 status") + Run("recorder 3 status");
    // The lines cover a missing number, numbers below and above 1 to 3, a word for a number, and a
    // good number with no command or an unknown one. The last must not move the shared signal,
    // which each status shows.
    for (const char* line :
         {"recorder", "recorder 0 status", "recorder 4 status", "recorder -1 fault silence",
          "recorder x signal 3", "recorder 2", "recorder 2 bogus", "recorder 4 signal 3"}) {
        EXPECT_THAT(Run(line), StartsWith("error: ")) << line;
    }
    EXPECT_THAT(Run("recorder 4 status"), HasSubstr("no such recorder: 4, there are 3"));
    EXPECT_EQ(Run("recorder 1 status") + Run("recorder 2 status") + Run("recorder 3 status"),
              before);
}

TEST_P(BenchTest, OneRecorderBenchTakesRecorderOneAndNoOther) {
    // This bench is built without Positions, so the commands know a single recorder.
    Bench single(Settings({7})[0], clock, 1);
    ControlCommands one(single);
    EXPECT_EQ(one.Execute("recorder 1 fault silence").text, "ok faults: silence x1");
    EXPECT_THAT(one.Execute("recorder 2 fault silence").text,
                StartsWith("error: no such recorder"));
    // The count is still 1: the refused command for recorder 2 did not fall through to recorder 1.
    EXPECT_EQ(single.faults.Describe(clock.Monotonic()), "silence x1");
}

// Runs each test above twice, once with ASCII and once with RTU framing on both lines.
INSTANTIATE_TEST_SUITE_P(Framings, BenchTest,
                         ::testing::Values(tesmar::FramingKind::Ascii, tesmar::FramingKind::Rtu));

}  // namespace
}  // namespace emu
