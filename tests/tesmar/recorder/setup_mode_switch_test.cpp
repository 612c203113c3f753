/*
 * Checks the switch to setup mode as a procedure that runs in steps: it reads the mode, asks if
 * told to, then writes each intermediate mode and polls until it is read back. A step never
 * sleeps; it returns the delay until the next tick, and the driver moves the fake clock on. The
 * time limit is therefore measured on that clock and includes the time replies take. The login
 * comes from the bench's session, and each mode write is preceded by a password write.
 */
#include "tesmar/recorder/setup_mode_switch.h"

#include <gtest/gtest.h>

#include "tesmar/recorder/recorder_polling.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::ExceptionReply;
using testing::RecorderBench;
using testing::RecorderModel;
using testing::Through;
using testing::Timeout;
using testing::WrongReply;

constexpr std::uint32_t kRecorderPassword = 0x04D2162E;  // 1234 5678

class SetupModeSwitchTest : public ::testing::Test, public RecorderBench {
protected:
    // Runs a switch to its end with the fake clock; true when it succeeded.
    bool Switch(SetupModeSwitch::Options options) {
        SetupModeSwitch modeSwitch(Session(), clock, options);
        return driver.Run(modeSwitch).Succeeded();
    }
    std::chrono::steady_clock::duration Elapsed() const { return clock.monotonic - start; }

    // The clock belongs to the base class and so exists before this member. Taken before the test
    // body runs, it makes Elapsed() cover the whole test.
    const std::chrono::steady_clock::time_point start = clock.monotonic;
};

constexpr SetupModeSwitch::Options kAskAndShow{.askConfirmation = true, .silent = false};
constexpr SetupModeSwitch::Options kAtOnce{.askConfirmation = false, .silent = false};
// Silent suppresses the messages only; the switch fails in the same way.
constexpr SetupModeSwitch::Options kAtOnceSilently{.askConfirmation = false, .silent = true};

TEST_F(SetupModeSwitchTest, SetupModeAlreadyReachedNeedsNoQuestionAndNoWrite) {
    recorder.registers[kRegOperatingMode] = 0;
    EXPECT_TRUE(Switch(kAskAndShow));
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518"}));
    EXPECT_TRUE(prompts.shown.empty());
}

// From mode 1 the way is 2, 3, 0. Each value needs its own password write, mode write and
// read-back, and the next is written only after the last has been confirmed.
TEST_F(SetupModeSwitchTest, WorkModeIsSteppedThroughTwoAndThreeEachAfterItsReadBack) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.passwords = {kRecorderPassword};
    EXPECT_TRUE(Switch(kAskAndShow));
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2, 3, 0}));
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518", "write 2", "write 518", "read 518",
                                                     "write 2", "write 518", "read 518", "write 2",
                                                     "write 518", "read 518"}));
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kTextSetupModeWarning}));
    EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(Elapsed(), 3 * kPollPause) << "each read-back a pause after its write";
    EXPECT_FALSE(prompts.waitCursor) << "the wait cursor is back to normal afterwards";
}

// Start() alone reads the mode and writes the new one, then hands back the pause instead of
// waiting it out. The wait cursor has to survive this return and go only when the procedure
// finishes.
TEST_F(SetupModeSwitchTest, NothingWaitsInsideAStepAndTheWaitCursorStaysBetweenSteps) {
    recorder.registers[kRegOperatingMode] = 3;
    LogIn();
    SetupModeSwitch modeSwitch(Session(), clock, kAtOnce);
    const Step first = driver.Start(modeSwitch);
    EXPECT_FALSE(first.Finished());
    EXPECT_EQ(first.delay, kPollPause);
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(prompts.waitCursor);
    EXPECT_TRUE(driver.Answer(modeSwitch, modeSwitch.Tick()).Succeeded());
    EXPECT_FALSE(prompts.waitCursor);
}

// Success here only means that the caller may continue: the recorder is still in mode 1, and
// neither a login nor a write was attempted.
TEST_F(SetupModeSwitchTest, NoToTheWarningChangesNothingAndLetsTheCallerGoOn) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.answers = {Answer::No};
    EXPECT_TRUE(Switch(kAskAndShow));
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518"}));
    EXPECT_EQ(prompts.passwordPrompts, 0);
    EXPECT_FALSE(prompts.waitCursor);
}

TEST_F(SetupModeSwitchTest, WithoutConfirmationTheSwitchStartsAtOnce) {
    recorder.registers[kRegOperatingMode] = 3;
    prompts.passwords = {kRecorderPassword};
    EXPECT_TRUE(Switch(kAtOnce));
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(prompts.shown.empty());
}

// Exception replies 4 and 6 and timeouts count as busy. They are retried only in read-backs, not
// in the first read.
TEST_F(SetupModeSwitchTest, BusyAnswersKeepThePollingGoingAPauseApart) {
    recorder.registers[kRegOperatingMode] = 3;
    prompts.passwords = {kRecorderPassword};
    // The first read (of the starting mode) gets through; the read-backs meet a busy recorder.
    recorder.failures[RecorderModel::kRead] = {Through(), Busy(), ExceptionReply(4), Timeout()};
    EXPECT_TRUE(Switch(kAtOnce));
    EXPECT_EQ(recorder.registers[kRegOperatingMode], 0);
    EXPECT_TRUE(prompts.shown.empty());
    // A pause before the read-back and after each of the three busy answers.
    EXPECT_EQ(Elapsed(), 4 * kPollPause);
}

TEST_F(SetupModeSwitchTest, AnyOtherFailureEndsTheSwitchWithItsText) {
    struct Case {
        std::string name;
        std::deque<LinkError> readFailures;
        // Shared by password and mode writes, so a leading Through() is spent on the password.
        std::deque<LinkError> writeFailures;
        bool silent;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"first_read", {MakeLinkError(LinkErrorCode::PortNotOpen)}, {}, false, {"Порт не открыт"}},
        {"first_read_busy_is_not_retried", {Busy()}, {}, false, {"Modbus: Exeption 6"}},
        {"read_back", {Through(), Busy(), WrongReply()}, {}, false, {"Неверный ответ устройства"}},
        {"read_back_silent",
         {Through(), MakeLinkError(LinkErrorCode::ChecksumError)},
         {},
         true,
         {}},
        // The password passes, the mode write fails.
        {"mode_write", {}, {Through(), ExceptionReply(2)}, false, {"Modbus: Exeption 2"}},
        {"mode_write_silent", {}, {Through(), ExceptionReply(2)}, true, {}},
    };
    for (const auto& c : cases) {
        RecorderBench b;
        b.LogIn();
        b.recorder.registers[kRegOperatingMode] = 1;
        b.recorder.failures[RecorderModel::kRead] = c.readFailures;
        b.recorder.failures[RecorderModel::kWrite] = c.writeFailures;
        SetupModeSwitch modeSwitch(b.Session(), b.clock,
                                   {.askConfirmation = false, .silent = c.silent});
        EXPECT_FALSE(b.driver.Run(modeSwitch).Succeeded()) << c.name;
        EXPECT_EQ(b.prompts.Texts(), c.shown) << c.name;
        // Silent cases show nothing and pass this loop without a check; their empty text list is
        // compared above.
        for (const auto& shown : b.prompts.shown) {
            EXPECT_EQ(shown.icon, MessageIcon::Error) << c.name;
        }
        // None when the first read fails, one when the mode write or its read-back does. A failed
        // step must not be followed by the next mode.
        EXPECT_LE(b.recorder.WritesTo(kRegOperatingMode).size(), 1u) << c.name;
        EXPECT_FALSE(b.prompts.waitCursor) << c.name;
    }
}

// The session starts logged out and no password is queued. The cancelled dialog must stop the
// switch before the mode register is written.
TEST_F(SetupModeSwitchTest, CancelledLoginEndsTheSwitchWithoutAMessageOfItsOwn) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.passwords = {};  // Cancel
    EXPECT_FALSE(Switch(kAtOnce));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(recorder.WritesTo(kRegOperatingMode).empty());
}

// The limit is a length of time, not a number of polls. With instant replies 600 pauses of 100 ms
// make up the minute. With replies of 1000 ms each poll takes 1100 ms: 54 polls reach 59400 ms,
// still under the limit, and the 55th ends at 60500 ms.
TEST_F(SetupModeSwitchTest, PollingEndsAtItsTimeLimitWithAMessageUnlessSilent) {
    using std::chrono::milliseconds;
    struct Case {
        std::string name;
        bool silent;
        milliseconds replyTime;  // how long each busy answer takes to come
        int polls;               // read-backs made before giving up
        milliseconds elapsed;    // from the write to the end
    };
    const std::vector<Case> cases = {
        {"quick_busy_answers", false, milliseconds{0}, 600, kPollLimit},
        {"quick_busy_answers_silent", true, milliseconds{0}, 600, kPollLimit},
        // Each poll times out after a second: the limit is still a minute, not 600 polls.
        {"polls_timing_out", false, milliseconds{1000}, 55, milliseconds{60'500}},
    };
    for (const auto& c : cases) {
        RecorderBench b;
        b.LogIn();
        b.recorder.registers[kRegOperatingMode] = 1;
        // The starting mode is read, then the recorder answers busy for longer than the limit.
        auto& reads = b.recorder.failures[RecorderModel::kRead];
        reads = {Through()};
        // Far more than the 600 polls that fit into the limit, so the queue can't run dry and let
        // a read-back succeed.
        reads.insert(reads.end(), 10'000, Busy());
        SetupModeSwitch modeSwitch(b.Session(), b.clock,
                                   {.askConfirmation = false, .silent = c.silent});
        b.driver.replyTime = c.replyTime;
        EXPECT_FALSE(b.driver.Run(modeSwitch).Succeeded()) << c.name;
        EXPECT_EQ(b.prompts.Texts(), c.silent
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{SetupModeSwitch::LimitText()})
            << c.name;
        // Each case has a bench of its own whose clock starts at zero, so the time since the epoch
        // is the time elapsed.
        EXPECT_EQ(b.clock.monotonic.time_since_epoch(), c.elapsed) << c.name;
        EXPECT_EQ(b.driver.ticks, c.polls) << c.name;
        EXPECT_EQ(b.recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2})) << c.name;
    }
}

// The reads succeed but keep returning 1 instead of 2. This has to run into the same limit as busy
// replies, and the 2 must not be written again.
TEST_F(SetupModeSwitchTest, AStepNeverConfirmedEndsAtTheLimitWithoutFurtherWrites) {
    recorder.registers[kRegOperatingMode] = 1;
    recorder.ignoredWrites = {kRegOperatingMode};  // takes the write, keeps reporting 1
    LogIn();
    EXPECT_FALSE(Switch(kAtOnceSilently));
    EXPECT_TRUE(prompts.shown.empty()) << "silent";
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Elapsed(), kPollLimit);
}

TEST_F(SetupModeSwitchTest, TheLimitCountsFromEachStepsWrite) {
    recorder.registers[kRegOperatingMode] = 2;
    LogIn();
    // Each of the two steps is confirmed by the poll made at its limit.
    const auto busyPolls = static_cast<std::size_t>(kPollLimit / kPollPause) - 1;
    // One read of the starting mode, then 599 busy replies and one success for each of the steps 2
    // to 3 and 3 to 0. Together they take twice the limit, so the switch succeeds only if each
    // write restarts the count.
    std::deque<LinkError> reads{Through()};
    for (int step = 0; step < 2; ++step) {
        reads.insert(reads.end(), busyPolls, Busy());
        reads.push_back(Through());
    }
    recorder.failures[RecorderModel::kRead] = reads;
    EXPECT_TRUE(Switch(kAtOnce));
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{3, 0}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SetupModeSwitchTest, CancelBetweenStepsLeavesTheRecorderAndTheCursorAlone) {
    recorder.registers[kRegOperatingMode] = 1;
    LogIn();
    // The first read passes and the first read-back is busy, which leaves the procedure between
    // two polls with mode 2 already written.
    recorder.failures[RecorderModel::kRead] = {Through(), Busy()};
    SetupModeSwitch modeSwitch(Session(), clock, kAtOnce);
    ASSERT_FALSE(driver.Start(modeSwitch).Finished());
    ASSERT_FALSE(driver.Answer(modeSwitch, modeSwitch.Tick()).Finished());
    const auto callsBefore = recorder.calls.size();
    // Cancel must restore the cursor without touching the link: the recorder is not put back into
    // mode 1 and no further step is written.
    modeSwitch.Cancel();
    EXPECT_FALSE(prompts.waitCursor);
    EXPECT_EQ(recorder.calls.size(), callsBefore);
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace tesmar
