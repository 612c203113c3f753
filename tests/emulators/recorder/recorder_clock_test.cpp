/*
 * Converts calendar times to seconds since 2000 and back.
 */
#include <gtest/gtest.h>

#include "emulators/recorder/recorder_clock.h"

namespace emu {
namespace {

TEST(RecorderClock, ConvertsCalendarTimeBothWays) {
    struct Case {
        tesmar::LocalTime time;
        std::int64_t seconds;
    };
    for (const Case& c :
         {Case{{2000, 1, 1, 0, 0, 0}, 0}, Case{{2000, 1, 1, 0, 0, 10}, 10},
          Case{{2000, 3, 1, 0, 0, 0}, 60 * 86400},  // 2000 is a leap year
          Case{{2026, 12, 15, 9, 5, 0}, 9845LL * 86400 + 32700},
          Case{{2068, 1, 19, 6, 28, 15}, 2147495295LL}, Case{{1999, 12, 31, 23, 59, 59}, -1}}) {
        // The cases include -1, just before the epoch, and 2147495295, which is beyond a signed
        // 32-bit integer. January and February 2000 make 31 + 29 = 60 days.
        EXPECT_EQ(SecondsSince2000(c.time), c.seconds);
        EXPECT_EQ(TimeFromSecondsSince2000(c.seconds), c.time) << c.seconds;
    }
}

}  // namespace
}  // namespace emu
