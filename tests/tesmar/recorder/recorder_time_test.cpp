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

}  // namespace
}  // namespace tesmar
