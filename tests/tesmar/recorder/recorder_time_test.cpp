#include "tesmar/recorder/recorder_time.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

TEST(RecorderTime, CountsFromTheStartOf2000) {
    struct Case {
        std::int32_t high, low;
        std::string text;
    };
    const Case cases[] = {
        {0, 0, "01.01.2000 00:00:00"},
        {0, 10, "01.01.2000 00:00:10"},
        {1, 0, "01.01.2000 18:12:16"},            // 65536 s: the high word counts
        {0x004F, 0x19FF, "29.02.2000 23:59:59"},  // 59 days + 86399 s: a leap day
        {0x3193, 0x2F54, "10.05.2026 11:58:12"},
        {0xFFFF, 0xFFFF, "07.02.2136 06:28:15"},  // the largest the registers hold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRecorderTime(RecorderTimeOf(RecorderSeconds(c.high, c.low))), c.text)
            << c.high << ":" << c.low;
    }
}

TEST(RecorderTime, SecondsSince2000WrapToTheRegistersWidth) {
    struct Case {
        LocalTime time;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {{2000, 1, 1, 0, 0, 0}, 0},
        {{2000, 1, 1, 0, 0, 10}, 10},
        {{2000, 3, 1, 0, 0, 0}, 60 * 86400},  // past the leap day
        {{2026, 12, 15, 9, 5, 0}, 0x32B3BF3C},
        {{1999, 12, 31, 23, 59, 59}, -1},
        {{2068, 1, 19, 3, 14, 8}, INT32_MIN},  // 2^31 s: past the signed range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsSince2000(c.time), c.seconds) << c.time.year;
    }
    EXPECT_EQ(FormatRecorderTime(RecorderTimeOf(
                  static_cast<std::uint32_t>(SecondsSince2000({2026, 12, 15, 9, 5, 0})))),
              "15.12.2026 09:05:00");
}

}  // namespace
}  // namespace tesmar
