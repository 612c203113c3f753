/*
 * Gives text lines to ControlCommands over a bench with one recorder and checks the reply as well
 * as the state behind it. Accepted commands answer "ok" with the value now in force, refused ones
 * "error: " with a reason, and blank lines nothing. Each test has a fresh bench and a fake clock,
 * but within a test the commands build on one another.
 */
#include "emulators/recorder/control_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace emu {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ControlCommandsTest : public ::testing::Test {
protected:
    std::string Run(const std::string& line) { return commands.Execute(line).text; }

    tesmar::testing::FakeClock clock;
    Bench bench{RecorderSettings{}, clock, 1};
    ControlCommands commands{bench};
};

TEST_F(ControlCommandsTest, BadInputIsRefusedWithAReasonAndChangesNothing) {
    // Many lines sit just outside a limit: signals run from 1 to 26 and harmonic orders from 2 to
    // 40. Others give a phase where none belongs, a number that is not finite, a date that does
    // not exist or one argument too many.
    const char* lines[] = {
        "bogus",
        "signal",
        "signal 0",
        "signal 27",
        "signal x",
        "signal 3 4",
        "error",
        "error frequency",
        "error frequency fast",
        "error frequency nan",
        "error voltage A inf",
        "error frequency A 1",
        "error voltage D 1",
        "error harmonic A 41 1",
        "error harmonic 1 1",
        "error speed 1",
        "noise maybe",
        "autoplay",
        "clock set 2026-02-30 10:00:00",
        "clock set 2026-12-15 24:00:00",
        "clock set 2026-12-15",
        "clock shift soon",
        "clock later",
        "fault",
        "fault nothing",
        "fault exception",
        "fault exception 0",
        "fault exception 200",
        "fault silence 0",
        "fault silence -1s",
        "fault silence 2 3",
        "fault drop 1 0",
        "latency",
        "latency -1",
        "latency 10001",
        "latency 5 5",
        "play",
        "play dip 120 10",
        "play overvoltage 0.5 10",
        "play dip 50",
        "play dip 50 -1",
        "play dip 50 10 20",
    };
    // The status is taken once and compared after all the lines, so a change left by any of them
    // would show if the status carries it.
    const std::string before = StatusLine(bench);
    for (const char* line : lines) {
        EXPECT_THAT(Run(line), StartsWith("error: ")) << line;
    }
    EXPECT_EQ(StatusLine(bench), before);
    EXPECT_EQ(bench.measuring.Errors().frequency, 0);
}

TEST_F(ControlCommandsTest, EmptyLinesAreIgnored) {
    EXPECT_EQ(Run(""), "");
    EXPECT_EQ(Run("   \t"), "");
}

TEST_F(ControlCommandsTest, ChoosesTheSignalByItsLabelNumber) {
    EXPECT_EQ(Run("signal 26"), "ok signal 26");
    // The calibrator counts from 0, so label 26 is index 25.
    EXPECT_EQ(bench.calibrator.Selected(), 25);
    EXPECT_THAT(Run("status"), HasSubstr("signal=26"));
}

TEST_F(ControlCommandsTest, SetsErrorsPerQuantityPhaseAndOrder) {
    EXPECT_EQ(Run("error voltage B 0.5"), "ok error voltage B 0.5");
    EXPECT_THAT(bench.measuring.Errors().voltagePercent, ElementsAre(0, 0.5, 0));
    // Without a phase the order is set for all three phases; without an order, as in the next
    // command, the phase gets the value for every order.
    Run("error harmonic 5 0.2");
    Run("error harmonic c 0.3");
    // Indexed by phase, then by order minus 2: order 5 is entry 3 and order 40 is entry 38.
    const auto& h = bench.measuring.Errors().harmonic;
    EXPECT_EQ(h[0][3], 0.2);
    EXPECT_EQ(h[0][4], 0);
    EXPECT_EQ(h[2][3], 0.3) << "the later command wins for phase C";
    EXPECT_EQ(h[2][38], 0.3);
    // Case is ignored in the command words, as with the phase letter c above.
    Run("ERROR Frequency -0.03");
    EXPECT_EQ(bench.measuring.Errors().frequency, -0.03);

    EXPECT_EQ(Run("error clear"), "ok errors cleared");
    EXPECT_EQ(bench.measuring.Errors().frequency, 0);
    EXPECT_EQ(bench.measuring.Errors().harmonic[2][38], 0);
}

TEST_F(ControlCommandsTest, SetsAndMovesTheRecorderClock) {
    EXPECT_EQ(Run("clock set 2000-01-01 00:00:10"), "ok 2000-01-01 00:00:10");
    // The recorder counts seconds from the start of 2000, so ten seconds past that midnight is 10.
    EXPECT_EQ(bench.recorder.Clock().Seconds(), 10);
    EXPECT_EQ(Run("clock shift -5"), "ok 2000-01-01 00:00:05");
    // A shift is relative to the time now shown: 86400 seconds move 00:00:05 to the same time a
    // day later.
    EXPECT_EQ(Run("clock shift +86400"), "ok 2000-01-02 00:00:05");
    EXPECT_EQ(Run("clock now"), "ok 2026-12-15 09:05:00");
}

TEST_F(ControlCommandsTest, MovesTheClockToTheRecordingsStart) {
    EXPECT_EQ(Run("clock start"), "error: no recording has been started");

    Recorder& r = bench.recorder;
    // Day 9845 from the start of 2000 is 2026-12-15, and 3629 seconds are 01:00:29, shortly before
    // the start set below.
    r.Clock().Set(9845 * 86400 + 3629);
    ASSERT_FALSE(r.WriteRead(tesmar::kRegPassword, {0, 0}, tesmar::kRegPassword, 2).IsRefusal());
    ASSERT_FALSE(r.WriteRead(tesmar::kRegClockDay, {9845}, tesmar::kRegClockDay, 1).IsRefusal());
    // The start is given in minutes of the day: 61 is 01:01:00, where "clock start" then puts the
    // clock.
    ASSERT_FALSE(r.WriteRead(tesmar::kRegRecordingStart, {61, 61}, tesmar::kRegRecordingStart, 2)
                     .IsRefusal());
    ASSERT_FALSE(
        r.WriteRead(tesmar::kRegOperatingMode, {1}, tesmar::kRegOperatingMode, 1).IsRefusal());
    EXPECT_EQ(Run("clock start"), "ok 2026-12-15 01:01:00");
    Run("signal 19");
    // The event is logged only because the clock has just been moved to the start minute.
    EXPECT_EQ(Run("play"), "ok played and logged");
}

TEST_F(ControlCommandsTest, QueuesFaults) {
    EXPECT_EQ(Run("fault exception 4 2"), "ok faults: exception 4 x2");
    // A number with "s" is a duration instead of a count of replies, and it is reported in whole
    // seconds, so 1.5 reads as 2.
    EXPECT_EQ(Run("fault silence 1.5s"), "ok faults: exception 4 x2, silence for 2 s");
    // The first number counts the replies and the second the bytes dropped from each.
    EXPECT_EQ(Run("fault drop 1 3"), "ok faults: exception 4 x2, silence for 2 s, drop 3 bytes x1");
    EXPECT_EQ(Run("fault noise 2"),
              "ok faults: exception 4 x2, silence for 2 s, drop 3 bytes x1, noise x2");
    EXPECT_EQ(Run("fault clear"), "ok faults cleared");
    EXPECT_THAT(Run("status"), HasSubstr("faults=none"));
}

TEST_F(ControlCommandsTest, SlowsTheRepliesDown) {
    EXPECT_EQ(Run("latency 250"), "ok latency 250 ms");
    EXPECT_EQ(bench.replyLatency, std::chrono::milliseconds(250));
    EXPECT_THAT(Run("status"), HasSubstr("latency=250ms"));
    EXPECT_EQ(Run("latency 0"), "ok latency 0 ms");
    EXPECT_EQ(bench.replyLatency, std::chrono::milliseconds(0));
}

TEST_F(ControlCommandsTest, PlaysOnlyIntoARunningRecording) {
    Run("signal 19");
    // Playing succeeds without a recording; the reply only says that nothing was logged.
    EXPECT_EQ(Run("play"), "ok played; not logged: no recording has reached its start minute");
    EXPECT_EQ(bench.recorder.Status().events, 0u);
}

TEST_F(ControlCommandsTest, QuitEndsTheProgram) {
    const ControlReply reply = commands.Execute("quit");
    // The request to end is a flag in this one reply, so a later command comes back without it.
    EXPECT_TRUE(reply.quit);
    EXPECT_FALSE(commands.Execute("status").quit);
}

}  // namespace
}  // namespace emu
