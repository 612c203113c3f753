/*
 * Exercises the reading of the recorder's event log into one dip or overvoltage item. The
 * procedure checks that the recorder is recording, clears the item, waits a minute, then reads
 * block after block until an error or its block limit, adding matching events as samples. The
 * verdict follows from those samples. LogBench scripts the log and shares the record and the block
 * number with the procedure, so tests see its effects there.
 */
#include "tesmar/recorder/event_log_read.h"

#include <gtest/gtest.h>

#include "tesmar/core/verification_record.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::ExceptionReply;
using testing::RecorderBench;
using testing::RecorderModel;
using testing::Through;
using testing::Timeout;

constexpr std::int32_t kOver = kEventOvervoltageBit;
constexpr std::int32_t kDip = kEventDipBit;
constexpr int kDipItem = 1;   // 80 %, 100 ms
constexpr int kOverItem = 5;  // 1.3, 40 ms

// The read against the in-memory recorder, recording, with a log of `blockCount` blocks.
struct LogBench : RecorderBench {
    explicit LogBench(int item, int blockCount = 0) : item(item) {
        // The procedure refuses to start unless the recorder is in this mode.
        recorder.registers[kRegOperatingMode] = kOperatingModeWork;
        // Past the log's end the recorder answers exception 4.
        recorder.failures[RecorderModel::kBlockRead].assign(static_cast<std::size_t>(blockCount),
                                                            Through());
        // Queued behind the passes, so the exception meets the first read after the last block;
        // with blockCount 0 it meets the very first one.
        recorder.failures[RecorderModel::kBlockRead].push_back(ExceptionReply(4));
    }
    // An event takes two words, duration then level, so event 7 lies at offsets 14 and 15 from
    // kEventLogOffset. The level word also carries the kind bits, which callers combine with the
    // level.
    void SetEvent(int block, int event, std::int32_t durationWord, std::int32_t levelWord) {
        recorder.blocks[{kBlockEventLogFirst + block, kEventLogOffset + 2 * event}] = durationWord;
        recorder.blocks[{kBlockEventLogFirst + block, kEventLogOffset + 2 * event + 1}] = levelWord;
    }
    // Gives block numbers relative to the start of the log. The read that meets the log's end does
    // not appear: with three blocks the list is 0, 1, 2 although a fourth was asked for.
    std::vector<int> BlocksRead() const {
        std::vector<int> read;
        for (const auto& c : recorder.calls) {
            if (c.kind == RecorderModel::kBlockRead) {
                read.push_back(c.block - kBlockEventLogFirst);
            }
        }
        return read;
    }
    const ValueBase& Level() const { return record.EventLevel(kFirstEventSignal + item); }
    const Duration& Length() const { return record.EventDuration(kFirstEventSignal + item); }

    int item;
    // The procedure reads and advances this very variable, so a test may set it after construction
    // and before the run. Members initialise in declaration order, so item and blockNumber must
    // stay above read.
    int blockNumber = 0;
    EventLogRead read{Session(),
                      clock,
                      item,
                      {record.EventLevel(kFirstEventSignal + item),
                       record.EventDuration(kFirstEventSignal + item)},
                      blockNumber};
};

TEST(EventLogRead, WaitsAMinuteThenReadsTheLogIntoTheItem) {
    LogBench b(kDipItem, 3);
    // Durations count in units of 10 ms, so 10 is 100 ms. The dip level word grows as the voltage
    // left falls: 1100 gives 80 % and 1155 gives 79 %.
    b.SetEvent(0, 0, 10, kDip | 1100);  // 80 %, 100 ms
    b.SetEvent(2, 7, 11, kDip | 1155);  // 79 %, 110 ms
    b.SetEvent(1, 3, 4, kOver | 7150);  // an overvoltage: not this item's
    ASSERT_TRUE(b.driver.Run(b.read).Succeeded());
    EXPECT_EQ(b.read.Progress(), EventLogRead::kWaitSeconds);
    EXPECT_EQ(b.BlocksRead(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b.blockNumber, 3);
    EXPECT_EQ(b.Level().count, 2);
    // Two samples went in, 80 and 79 for the level, 100 and 110 for the duration; the extreme is
    // the larger one in both cases.
    EXPECT_DOUBLE_EQ(b.Level().extreme, 80.0);
    EXPECT_DOUBLE_EQ(b.Length().extreme, 110.0);
    EXPECT_EQ(b.read.ItemState(), SignalState::Passed);
    EXPECT_TRUE(b.prompts.shown.empty());  // exception 4 ends the log without a word
    // A wait of 60 ticks, then one step per block and the one that met the log's end.
    EXPECT_EQ(b.driver.ticks, 60 + 4);
}

TEST(EventLogRead, ReadingGoesOnFromTheCurrentBlockForAtMostOneHundredTwentyBlocks) {
    // The log is longer than the limit, so the limit and not exception 4 ends the read: 120 blocks
    // from 5 are 5 to 124.
    LogBench b(kOverItem, 130);
    b.blockNumber = 5;
    // Placed in the last block within the limit. Together with the event in block 125 it pins the
    // edge: the count must be exactly 1.
    b.SetEvent(124, 0, 4, kOver | 7150);
    b.SetEvent(125, 0, 4, kOver | 9000);  // beyond the blocks read
    ASSERT_TRUE(b.driver.Run(b.read).Succeeded());
    const auto read = b.BlocksRead();
    ASSERT_EQ(read.size(), 120u);
    EXPECT_EQ(read.front(), 5);
    EXPECT_EQ(read.back(), 124);
    // The number is left at the next unread block, where a later read would go on.
    EXPECT_EQ(b.blockNumber, 125);
    EXPECT_EQ(b.Level().count, 1);
    EXPECT_EQ(b.read.ItemState(), SignalState::Passed);
}

// An error during the block reads ends the log but does not fail the run. Exception 4 is silent,
// other errors show a warning, and the sample from block 0 still decides the verdict. Without a
// block read there is no sample and the item fails.
TEST(EventLogRead, TheVerdictIsTakenOnWhatWasReadBeforeTheLogEnded) {
    struct Case {
        const char* what;
        std::deque<LinkError> blockReads;
        std::vector<std::string> shown;
        SignalState state;
    };
    const Case cases[] = {
        {"empty log", {ExceptionReply(4)}, {}, SignalState::Failed},
        {"exception 4 mid-read",
         {Through(), Through(), ExceptionReply(4)},
         {},
         SignalState::Passed},
        {"timeout mid-read",
         {Through(), Through(), Timeout()},
         {"Таймаут приема пакета"},
         SignalState::Passed},
        {"another exception",
         {Through(), ExceptionReply(2)},
         {"Modbus: Exeption 2"},
         SignalState::Passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogBench b(kDipItem, 5);
        b.SetEvent(0, 0, 10, kDip | 1100);
        // Replaces the script made by the constructor, so the 5 passed to LogBench has no effect
        // on where the log ends.
        b.recorder.failures[RecorderModel::kBlockRead] = c.blockReads;
        ASSERT_TRUE(b.driver.Run(b.read).Succeeded());
        EXPECT_EQ(b.prompts.Texts(), c.shown);
        EXPECT_EQ(b.read.ItemState(), c.state);
        // Each passed read advances the number by one and the failing one does not: two passes and
        // an exception give 2.
        EXPECT_EQ(b.blockNumber, static_cast<int>(c.blockReads.size()) - 1);
        if (!c.shown.empty()) {
            EXPECT_EQ(b.prompts.shown[0].icon, MessageIcon::Warning);
        }
    }
}

// The kind bits decide whether an event belongs to the item. A word with both bits set counts for
// either kind.
TEST(EventLogRead, EventsOfTheOtherKindLeaveTheItemWithoutASample) {
    struct Case {
        int item;
        std::int32_t levelWord;
        SignalState state;
    };
    const Case cases[] = {
        {kOverItem, kDip | 4400, SignalState::Failed},  // a dip seen on an overvoltage item
        {kDipItem, kOver | 7150, SignalState::Failed},  // and the reverse
        {kOverItem, kOver | kDip | 7150, SignalState::Passed},
        {kDipItem, kOver | kDip | 1100, SignalState::Passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << " word " << c.levelWord);
        LogBench b(c.item, 1);
        // The duration matches the item's own, 100 ms or 40 ms, so a missing sample can be blamed
        // on the kind bit.
        b.SetEvent(0, 0, c.item == kDipItem ? 10 : 4, c.levelWord);
        ASSERT_TRUE(b.driver.Run(b.read).Succeeded());
        EXPECT_EQ(b.Level().count, c.state == SignalState::Passed ? 1 : 0);
        EXPECT_EQ(b.read.ItemState(), c.state);
    }
}

TEST(EventLogRead, ARecorderNotRecordingLeavesTheItemAsItWas) {
    LogBench b(kDipItem, 1);
    b.recorder.registers[kRegOperatingMode] = kOperatingModeSetup;
    // A sample from an earlier run, which must survive because the refusal comes before the item
    // is cleared.
    b.record.EventLevel(kFirstEventSignal + kDipItem).AddSample(80);
    EXPECT_FALSE(b.driver.Run(b.read).Succeeded());
    EXPECT_EQ(b.prompts.Texts(), (std::vector<std::string>{kTextNotRecording}));
    EXPECT_EQ(b.prompts.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(b.prompts.shown[0].caption, kMessageCaption);
    // An empty state means no verdict was reached, so the caller has nothing to overwrite the
    // item's state with.
    EXPECT_FALSE(b.read.ItemState());
    EXPECT_EQ(b.Level().count, 1);
    EXPECT_TRUE(b.BlocksRead().empty());

    LogBench failing(kDipItem, 1);
    // Fails every register read, unlike the failures queue, which is used up call by call.
    failing.recorder.failEvery[RecorderModel::kRead] = testing::WrongReply();
    EXPECT_FALSE(failing.driver.Run(failing.read).Succeeded());
    EXPECT_EQ(failing.prompts.Texts(), (std::vector<std::string>{"Неверный ответ устройства"}));
    EXPECT_FALSE(failing.read.ItemState());
}

TEST(EventLogRead, CancelLeavesTheItemNotTestedWithoutSamples) {
    LogBench b(kDipItem, 1);
    b.SetEvent(0, 0, 10, kDip | 1100);
    // This old sample is dropped at the start and not brought back by the cancel, so the item ends
    // empty and NotTested.
    b.record.EventLevel(kFirstEventSignal + kDipItem).AddSample(80);
    Step step = b.driver.Start(b.read);
    EXPECT_TRUE(b.read.Waiting());
    EXPECT_EQ(b.Level().count, 0);  // the item starts afresh
    // One tick into the minute's wait, so the cancel comes before any block has been asked for.
    step = b.driver.TickAfter(b.read, step);
    b.read.Cancel();
    EXPECT_EQ(b.read.ItemState(), SignalState::NotTested);
    EXPECT_TRUE(b.BlocksRead().empty());
    EXPECT_EQ(b.Level().count, 0);
    EXPECT_EQ(b.blockNumber, 0);
}

}  // namespace
}  // namespace tesmar
