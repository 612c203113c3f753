/*
 * Pins down RoundTo: halves go away from zero, negative decimals round to tens or hundreds, and
 * NaN stays NaN.
 */
#include "tesmar/measure/round_to.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesmar {
namespace {

struct RoundCase {
    double x;
    int decimals;
    double expected;
};

class RoundToTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToTest, RoundsHalfAwayFromZero) {
    const RoundCase c = GetParam();
    EXPECT_DOUBLE_EQ(RoundTo(c.x, c.decimals), c.expected)
        << "RoundTo(" << c.x << ", " << c.decimals << ")";
}

// With -2 decimals, 1250 is 12.5 hundreds and becomes 1300, while -1249 is -12.49 hundreds and
// becomes -1200. EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result is
// not checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundToTest,
    ::testing::Values(RoundCase{-0.5, 0, -1.0}, RoundCase{2.5, 0, 3.0}, RoundCase{0.5, 0, 1.0},
                      RoundCase{-2.5, 0, -3.0}, RoundCase{2.4999, 0, 2.0},
                      RoundCase{0.0004, 3, 0.0}, RoundCase{-0.0004, 3, 0.0},
                      RoundCase{0.0005, 3, 0.001}, RoundCase{-0.0005, 3, -0.001},
                      RoundCase{0.018000000000000682, 3, 0.018}, RoundCase{1.23456789, 6, 1.234568},
                      RoundCase{0.0, 3, 0.0}, RoundCase{1250.0, -2, 1300.0},
                      RoundCase{-1249.0, -2, -1200.0}, RoundCase{7.0, -1, 10.0}));

TEST(RoundToEdges, NanStaysNan) {
    EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), 3)));
}

}  // namespace
}  // namespace tesmar
