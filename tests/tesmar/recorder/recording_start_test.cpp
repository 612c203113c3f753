#include "tesmar/recorder/recording_start.h"

#include <gtest/gtest.h>

#include <functional>

#include "tesmar/recorder/event_configuration.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::RecorderBench;
using testing::RecorderModel;
using testing::Through;
using testing::Timeout;

// The recorder's clock counts seconds in 32 bits. Day 9479 begins at 9479 * 86400 = 818985600,
// which fits, and the start must write this day number back.
constexpr std::uint32_t kDay = 9479;
constexpr std::uint32_t kSecondsPerDay = 86400;

// Stands for the setup-mode switch, whose own behaviour has its own tests.
struct SetupModeStandIn final : Procedure {
    bool succeeds = true;
    int started = 0;
    Body Run() override {
        ++started;
        co_return succeeds ? Step::Success() : Step::Failure();
    }
};

// The procedure against the in-memory recorder, logged in, at noon of the recorder's day.
struct Bench : RecorderBench {
    Bench() : RecorderBench(1) {
        LogIn();
        SetRecorderTime(kDay * kSecondsPerDay + 12 * 3600);
    }
    // The calls made, but the password writes.
    std::vector<std::string> CallTrail() const { return RecorderBench::CallTrail(false); }
    // Ticks until the procedure waits for the start minute. The Finished() test ends the loop when
    // the start fails earlier. The last step is returned because the next TickAfter needs it.
    Step RunToTheWait() {
        Step step = driver.Start(start);
        while (!start.Waiting() && !step.Finished()) {
            step = driver.TickAfter(start, step);
        }
        return step;
    }

    // Declared before the start procedure, which is handed it and so must not outlive it.
    SetupModeStandIn toSetupMode;
    RecordingStart start{Session(), toSetupMode};
};

// Each exchange with the recorder is a step of its own.
constexpr int kExchanges = 19;

TEST(RecordingStart, WritesTheConfigurationThenWaitsForTheStartMinute) {
    Bench b;
    ASSERT_TRUE(b.driver.Run(b.start).Succeeded());
    EXPECT_EQ(b.toSetupMode.started, 1);
    EXPECT_EQ(b.CallTrail(),
              (std::vector<std::string>{
                  "block-write 4096", "block-write 4096", "block-write 4352", "block-write 4378",
                  "block-write 4428", "block-write 4478", "write 568", "write 674", "write 641",
                  "write 769", "read 690", "write 672", "write 770", "write 774", "write 778",
                  "write 782", "write 673", "write 518", "read 518"}));
    // A login check before each block write and each write but 774, 778 and 782.
    EXPECT_EQ(b.recorder.WritesTo(kRegPassword).size(), 6u + 8u);

    // at() throws for an offset that was never written, so a missing block write fails the test
    // instead of reading as zero.
    const auto block = [&b](int offset) {
        return b.recorder.blocks.at({kBlockEventConfiguration, offset});
    };
    // The name goes over the start of the first write; its thresholds stay.
    EXPECT_EQ(block(0x1000), 0xEECF);
    EXPECT_EQ(block(0x1004), 0x2000);
    EXPECT_EQ(block(0x1005), 0);
    EXPECT_EQ(block(0x1010), 200);
    EXPECT_EQ(block(0x1013), 100);
    // This table runs from 0x1100 up to the next one at 0x111A, 26 words, so index 25 is its last.
    EXPECT_EQ(block(0x1100 + 25), 1250);
    EXPECT_EQ(block(0x111A + 2), 750);
    EXPECT_EQ(block(0x114C + 49), 100);
    EXPECT_EQ(block(0x117E + 2), 975);
    // The first five words of the name must be the same in the configuration block and in the
    // registers.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.recorder.registers[kRegDipsProgrammeName + i], block(0x1000 + i));
    }
    EXPECT_EQ(b.recorder.registers[kRegNominalVoltage], 22000);
    EXPECT_EQ(b.recorder.registers[kRegConnectionScheme], kConnectionSchemeStar);
    EXPECT_EQ(b.recorder.registers[kRegOperatingMode], kOperatingModeWork);
    EXPECT_TRUE(b.prompts.shown.empty());
    EXPECT_FALSE(b.start.ReturnToSetupMode());
}

// The start minute is (second of day + 30) / 60 + 1, rounded down. Second 3629 gives 61, which
// begins at 3660, 31 s ahead; second 3630 gives 62, at 3720, 90 s ahead. Past midnight the minute
// runs on to 1441 while the day written stays the same.
TEST(RecordingStart, StartMinuteIsThirtyOneToNinetySecondsAheadAlsoAtMidnight) {
    struct Case {
        std::uint32_t ofDay;
        int minute;
        // Expected in the register after the start minute; it equals the minute in each row.
        int secondMinuteWord;
        int wait;
    };
    const Case cases[] = {
        {3629, 61, 61, 31},      {3630, 62, 62, 90},      {0, 1, 1, 60},
        {86309, 1439, 1439, 31}, {86310, 1440, 1440, 90}, {86369, 1440, 1440, 31},
        {86370, 1441, 1441, 90}, {86399, 1441, 1441, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "second " << c.ofDay << " of the day");
        Bench b;
        b.SetRecorderTime(kDay * kSecondsPerDay + c.ofDay);
        ASSERT_TRUE(b.driver.Run(b.start).Succeeded());
        EXPECT_EQ(b.start.WaitSeconds(), c.wait);
        EXPECT_EQ(b.start.Progress(), c.wait);
        EXPECT_EQ(b.recorder.WritesTo(kRegClockDay), (std::vector<std::int32_t>{kDay}));
        EXPECT_EQ(b.recorder.registers[kRegRecordingStart], c.minute);
        EXPECT_EQ(b.recorder.registers[kRegRecordingStart + 1], c.secondMinuteWord);
        EXPECT_EQ(b.driver.ticks, kExchanges + c.wait);  // then one tick a second
    }
}

TEST(RecordingStart, ARecorderThatDoesNotEnterWorkModeIsReported) {
    Bench b;
    // The write is accepted but the mode does not change, so the read-back exposes it. The start
    // then fails before any waiting and doesn't ask for a return to setup mode.
    b.recorder.ignoredWrites = {kRegOperatingMode};
    EXPECT_FALSE(b.driver.Run(b.start).Succeeded());
    ASSERT_EQ(b.prompts.shown.size(), 1u);
    EXPECT_EQ(b.prompts.shown[0].text, "Прибор не перешел в режим \"РАБОТА\" ");
    EXPECT_EQ(b.prompts.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(b.prompts.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(b.prompts.shown[0].caption, kSystemDefaultCaption);
    EXPECT_FALSE(b.start.Waiting());
    EXPECT_FALSE(b.start.ReturnToSetupMode());
    EXPECT_EQ(b.CallTrail().back(), "read 518");
}

TEST(RecordingStart, CancelDuringTheWaitAsksForTheWayBackToSetupMode) {
    Bench b;
    // One tick into the wait, which explains the progress of 1 below. The recorder is already in
    // work mode by now, so the caller has to be told to bring it back.
    b.driver.TickAfter(b.start, b.RunToTheWait());
    b.start.Cancel();
    EXPECT_TRUE(b.start.ReturnToSetupMode());
    EXPECT_FALSE(b.start.Waiting());
    EXPECT_EQ(b.start.Progress(), 1);
    EXPECT_TRUE(b.prompts.shown.empty());
}

TEST(RecordingStart, FailuresEndTheStartWhereTheyHappen) {
    struct Case {
        const char* what;
        std::function<void(Bench&)> arrange;
        std::vector<std::string> shown;
        std::string lastCall;
    };
    // A failed read leaves no entry in the trail: when the clock read fails, the last call is
    // still "write 769". In the first two cases nothing but password writes could have been made,
    // hence the empty string.
    const Case cases[] = {
        {"setup mode refused", [](auto& t) { t.toSetupMode.succeeds = false; }, {}, ""},
        {"login cancelled",
         [](auto& t) {
             t.record.loggedIn = false;  // no password queued: the dialog is cancelled
         },
         {},
         ""},
        {"block write fails",
         [](auto& t) {
             t.recorder.failures[RecorderModel::kBlockWrite] = {Through(), Timeout()};
         },
         {"Таймаут приема пакета"},
         "block-write 4096"},
        {"clock read fails",
         [](auto& t) { t.recorder.failures[RecorderModel::kRead] = {Timeout()}; },
         {"Таймаут приема пакета"},
         "write 769"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench fresh;
        c.arrange(fresh);
        EXPECT_FALSE(fresh.driver.Run(fresh.start).Succeeded());
        EXPECT_EQ(fresh.prompts.Texts(), c.shown);
        const auto trail = fresh.CallTrail();
        EXPECT_EQ(trail.empty() ? "" : trail.back(), c.lastCall);
        EXPECT_FALSE(fresh.start.Waiting());
        // contains() is used because operator[] would create the entry. No entry means that the
        // start ended before its write of the work mode.
        EXPECT_FALSE(fresh.recorder.registers.contains(kRegOperatingMode));
    }
}

}  // namespace
}  // namespace tesmar
