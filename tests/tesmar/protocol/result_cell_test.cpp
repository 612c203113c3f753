/*
 * Checks the text of a result cell: the error is rounded to three decimals and then shown plain,
 * or on a yellow background when it is beyond the tolerance or no sample was taken. An accumulator
 * gets its nominal from Init and then its samples; the multiplier passed to ResultCell scales the
 * tolerance.
 */
#include "tesmar/protocol/result_cell.h"

#include <gtest/gtest.h>

#include <optional>

#include "tesmar/measure/accumulators.h"
#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {
namespace {

// Zero-sequence factor of nominal 0: the error is the sample itself, tolerance 0.5 x m.
TEST(ResultCell, RoundsThenJudgesAgainstTheTolerance) {
    struct Case {
        // An absent sample is not a sample of 0: it prints 0.000 too, but marked.
        std::optional<double> sample;
        const char* expected;
    };
    const Case cases[] = {
        {0.0005, "0.001"},
        {-0.0005, "-0.001"},
        {0.00049, "0.000"},
        {-0.0004, "0.000"},  // rounds to zero: no sign in front
        {0.5, "0.500"},      // at the tolerance: passes
        {-0.5, "-0.500"},
        {0.501, "<span style=\"background-color: #FFFF00\">0.501</span>"},
        {std::nullopt, "<span style=\"background-color: #FFFF00\">0.000</span>"},  // no sample
    };
    for (const Case& c : cases) {
        K0u value;
        value.Init(0);
        if (c.sample) {
            value.AddSample(*c.sample);
        }
        EXPECT_EQ(ResultCell(value, kPeriodicToleranceMultiplier), c.expected)
            << c.sample.value_or(-1);
    }
}

// The error is 50.018 - 50 = 0.018. It is within the periodic tolerance and beyond the primary
// one, so the same text changes only its marking.
TEST(ResultCell, FollowsTheToleranceMultiplier) {
    Frequency frequency;
    frequency.Init(50);
    frequency.AddSample(50.018);
    EXPECT_EQ(ResultCell(frequency, kPeriodicToleranceMultiplier), "0.018");
    EXPECT_EQ(ResultCell(frequency, kPrimaryToleranceMultiplier),
              "<span style=\"background-color: #FFFF00\">0.018</span>");
}

TEST(ToleranceText, PlainOrWithPlusMinus) {
    EXPECT_EQ(ToleranceText(0.016, ToleranceStyle::Plain), "0.016");
    EXPECT_EQ(ToleranceText(0.016, ToleranceStyle::PlusMinus), "± 0.016");
}

}  // namespace
}  // namespace tesmar
