/*
 * Checks the polling read of the recorder's operating mode: the first read is made at the start,
 * then one a tick until a mode arrives, a real failure is reported or the time limit is reached.
 * The simulated clock starts at zero, so its reading is the time the whole procedure took.
 */
#include "tesmar/recorder/operating_mode_read.h"

#include <gtest/gtest.h>

#include "tesmar/recorder/recorder_polling.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::ExceptionReply;
using testing::RecorderBench;
using testing::RecorderModel;
using testing::Timeout;
using testing::WrongReply;

// A timeout and exception 4 count as busy here: each costs one pause and shows nothing. A wrong
// reply or exception 2 ends the read at once with one warning and leaves the mode at -1.
TEST(OperatingModeReadTest, RetriesWhileBusyAndReportsOtherFailures) {
    struct Case {
        std::string name;
        std::deque<LinkError> failures;
        int mode;
        std::vector<std::string> shown;
        int pauses;
    };
    const std::vector<Case> cases = {
        {"at_once", {}, 1, {}, 0},
        {"busy_then_read", {Timeout(), ExceptionReply(4), Busy()}, 1, {}, 3},
        {"busy_then_failure", {Busy(), WrongReply()}, -1, {"Неверный ответ устройства"}, 1},
        {"exception_2", {ExceptionReply(2)}, -1, {"Modbus: Exeption 2"}, 0},
    };
    for (const auto& c : cases) {
        RecorderBench b;
        b.recorder.registers[kRegOperatingMode] = 1;
        // One entry is used up per read; when the queue is empty, the read gets the register's
        // value.
        b.recorder.failures[RecorderModel::kRead] = c.failures;
        OperatingModeRead read(b.Session(), b.clock);
        EXPECT_EQ(b.driver.Run(read).Succeeded(), c.mode >= 0) << c.name;
        EXPECT_EQ(read.Mode(), c.mode) << c.name;
        EXPECT_EQ(b.prompts.Texts(), c.shown) << c.name;
        for (const auto& shown : b.prompts.shown) {
            EXPECT_EQ(shown.icon, MessageIcon::Warning) << c.name;
        }
        EXPECT_EQ(b.clock.monotonic.time_since_epoch(), c.pauses * kPollPause) << c.name;
    }
}

TEST(OperatingModeReadTest, EndsAtItsTimeLimitHoweverLongEachBusyAnswerTakes) {
    using std::chrono::milliseconds;
    struct Case {
        std::string name;
        milliseconds replyTime;  // how long each busy answer after the first takes to come
        int reads;
        milliseconds elapsed;
    };
    // Quick answers: 600 pauses of 100 ms reach the minute exactly, and with the first read that
    // makes 601. Slow answers: each tick takes 1.1 s, so 54 ticks end at 59.4 s, still within the
    // limit, and the 55th at 60.5 s, giving 56 reads.
    const std::vector<Case> cases = {
        {"quick_busy_answers", milliseconds{0}, 601, kPollLimit},
        // Each poll times out after a second: the limit is still a minute, not 600 polls.
        {"polls_timing_out", milliseconds{1000}, 56, milliseconds{60'500}},
    };
    for (const auto& c : cases) {
        RecorderBench b;
        // Unlike the queue of failures, this one never runs out, so only the time limit can end
        // the read.
        b.recorder.failEvery[RecorderModel::kRead] = Busy();
        OperatingModeRead read(b.Session(), b.clock);
        b.driver.replyTime = c.replyTime;
        EXPECT_FALSE(b.driver.Run(read).Succeeded()) << c.name;
        EXPECT_EQ(read.Mode(), -1) << c.name;
        EXPECT_EQ(b.prompts.Texts(), (std::vector<std::string>{OperatingModeRead::LimitText()}))
            << c.name;
        EXPECT_EQ(b.prompts.shown[0].icon, MessageIcon::Warning) << c.name;
        EXPECT_EQ(b.driver.ticks + 1, c.reads) << c.name << ": the first read, then one a tick";
        EXPECT_EQ(b.clock.monotonic.time_since_epoch(), c.elapsed) << c.name;
    }
}

}  // namespace
}  // namespace tesmar
