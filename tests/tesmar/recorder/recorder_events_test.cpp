#include "tesmar/recorder/recorder_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "tesmar/measure/accumulators.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {
namespace {

constexpr std::uint16_t kOverFlag = 0x8000;
constexpr std::uint16_t kDipFlag = 0x4000;

TEST(RecorderEvents, DecodeTakesTheKindBitsAndFourteenBitValues) {
    const auto event = DecodeEvent(0xC000 | 2000, kOverFlag | kDipFlag | 7150);
    EXPECT_TRUE(event.overvoltage);
    EXPECT_TRUE(event.dip);
    EXPECT_EQ(event.level, 7150);
    EXPECT_EQ(event.duration, 2000);  // the duration word's top bits are ignored

    EXPECT_DOUBLE_EQ(DipDepth(4400), 20.0);          // 176 V left of 220 V
    EXPECT_DOUBLE_EQ(OvervoltageFactor(7150), 1.3);  // 286 V
    EXPECT_DOUBLE_EQ(DurationMs(2000), 20000.0);
    EXPECT_DOUBLE_EQ(DurationMs(4), 40.0);
}

TEST(RecorderEvents, AnEventCountsOnlyForItemsOfItsKind) {
    struct Case {
        std::uint16_t levelWord;
        int item;
        std::optional<double> level;
    };
    const Case cases[] = {
        {kDipFlag | 4400, 0, 20.0},
        {kDipFlag | 4400, 4, 20.0},
        {kDipFlag | 4400, 5, std::nullopt},
        {kDipFlag | 4400, 7, std::nullopt},
        {kOverFlag | 7150, 5, 1.3},
        {kOverFlag | 7150, 4, std::nullopt},
        {kOverFlag | kDipFlag | 4400, 1, 20.0},
        {kOverFlag | kDipFlag | 7150, 6, 1.3},
        {7150, 0, std::nullopt},
        {7150, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.levelWord << " item " << c.item);
        const auto level = EventLevelFor(DecodeEvent(1, c.levelWord), c.item);
        ASSERT_EQ(level.has_value(), c.level.has_value());
        if (level) {
            EXPECT_DOUBLE_EQ(*level, *c.level);
        }
    }
}

// The duration tolerance is 20 ms from 20000 ms on and 10 ms below, whatever the kind of
// verification: words 2000 and 4 sit right at the two nominal durations.
TEST(RecorderEvents, DurationWordsAreJudgedAroundTheTwentySecondEdge) {
    struct Case {
        int item;
        std::uint16_t levelWord;
        std::uint16_t durationWord;
        bool durationPassed;
    };
    const Case cases[] = {
        {3, kDipFlag | 3850, 2000, true},   // 20000 ms for 20000
        {3, kDipFlag | 3850, 2002, true},   // +20 ms
        {3, kDipFlag | 3850, 2003, false},  // +30 ms
        {5, kOverFlag | 7150, 4, true},     // 40 ms for 40
        {5, kOverFlag | 7150, 5, true},     // +10 ms
        {5, kOverFlag | 7150, 6, false},    // +20 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << " word " << c.durationWord);
        Collapse dip;
        Overvoltage over;
        Duration duration;
        const auto& signal = kEventSignals[static_cast<std::size_t>(c.item)];
        ValueBase& level = c.item < kDipCount ? static_cast<ValueBase&>(dip) : over;
        level.Init(signal.level);
        duration.Init(signal.durationMs);

        const std::vector<std::int32_t> block = {c.durationWord, c.levelWord};
        AddBlockEvents(block, c.item, {level, duration});
        EXPECT_EQ(duration.count, 1);
        for (const double m : {kPrimaryToleranceMultiplier, kPeriodicToleranceMultiplier}) {
            EXPECT_EQ(duration.Passed(m), c.durationPassed) << "multiplier " << m;
            EXPECT_TRUE(level.Passed(m));  // depth 30 % and factor 1.3 exactly
        }
    }
}

TEST(RecorderEvents, ABlockFeedsTheDeepestDipAndTheFarthestDuration) {
    Collapse dip;
    Duration duration;
    dip.Init(80);
    duration.Init(100);
    std::vector<std::int32_t> block(kEventsPerBlock * kEventWords, 0);  // empty slots: no kind
    block[0] = 10;                                                      // 100 ms, 80 %
    block[1] = kDipFlag | 1100;
    block[4] = 11;  // 110 ms, 79 %
    block[5] = kDipFlag | 1155;
    block[6] = 9;  // an overvoltage: skipped for a dip item
    block[7] = kOverFlag | 7150;

    AddBlockEvents(block, 1, {dip, duration});
    EXPECT_EQ(dip.count, 2);
    EXPECT_DOUBLE_EQ(dip.extreme, 80.0);
    EXPECT_DOUBLE_EQ(duration.extreme, 110.0);
    EXPECT_TRUE(dip.Passed(kPeriodicToleranceMultiplier));
    EXPECT_TRUE(duration.Passed(kPeriodicToleranceMultiplier));  // +10 ms: right at the tolerance
}

// A full 32-word block: eight events, then sixteen words that would pass for dips and
// overvoltages if they were read as events. Only the eight count.
TEST(RecorderEvents, ABlockHoldsEightEventsWhateverItsLastSixteenWordsHold) {
    const std::int32_t trailers[] = {0xFFFF, kOverFlag | kDipFlag, kDipFlag | 1100};
    for (const std::int32_t trailer : trailers) {
        for (const int item : {1, 5}) {
            SCOPED_TRACE(::testing::Message() << "trailer " << trailer << " item " << item);
            std::vector<std::int32_t> block(32, trailer);
            for (int e = 0; e < kEventsPerBlock; ++e) {
                block[static_cast<std::size_t>(2 * e)] = 10 + e;
                block[static_cast<std::size_t>(2 * e + 1)] = kOverFlag | kDipFlag | (1100 + e);
            }
            Collapse dip;
            Overvoltage over;
            Duration duration;
            dip.Init(80);
            over.Init(1.3);
            duration.Init(100);
            ValueBase& level = item < kDipCount ? static_cast<ValueBase&>(dip) : over;

            AddBlockEvents(block, item, {level, duration});
            EXPECT_EQ(level.count, kEventsPerBlock);
            EXPECT_EQ(duration.count, kEventsPerBlock);
            EXPECT_DOUBLE_EQ(duration.extreme, 170.0);  // the eighth event's 17 units
            if (item < kDipCount) {
                EXPECT_DOUBLE_EQ(dip.extreme, 80.0);  // the first event, 44 V left
            }
        }
    }
}

}  // namespace
}  // namespace tesmar
