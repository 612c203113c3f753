#include "tesmar/protocol/harmonic_levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {
namespace {

Harmonic& At(HarmonicLevelGroup& group, int phase, int order) {
    return group.phases[phase][order - kFirstHarmonicOrder];
}

// Signals 1 and 4 use level 0 on every order; signal 0 on orders divisible by 3 only.
TEST(GroupHarmonicLevel, KeepsTheWorstValueOfAllSignalsThatSetTheLevel) {
    VerificationRecord record;
    record.HarmonicAt(0, 1, 3).AddSample(0.02);
    record.HarmonicAt(0, 4, 3).AddSample(-0.03);
    record.HarmonicAt(0, 0, 3).AddSample(0.01);
    record.HarmonicAt(0, 0, 2).AddSample(0.9);  // level 0.05 on order 2: not in this group

    const std::vector<int> signals = {0, 1, 4};
    HarmonicLevelGroup group = GroupHarmonicLevel(record, 0.0, signals);

    EXPECT_TRUE(group.AnyUsed());
    EXPECT_EQ(At(group, 0, 3).count, 3);
    EXPECT_DOUBLE_EQ(At(group, 0, 3).extreme, -0.03);
    EXPECT_EQ(At(group, 0, 2).count, 2);  // signals 1 and 4 only
    EXPECT_DOUBLE_EQ(At(group, 0, 2).extreme, 0.0);
}

TEST(GroupHarmonicLevel, LevelNoGivenSignalUsesIsEmpty) {
    const VerificationRecord record;
    const std::vector<int> signals = {1, 4};  // pattern 0: every order at level 0
    EXPECT_FALSE(GroupHarmonicLevel(record, 0.05, signals).AnyUsed());
    EXPECT_FALSE(GroupHarmonicLevel(record, 0.0, {}).AnyUsed());
}

TEST(AppendHarmonicRows, WritesOrdersOfPhaseAAndReportsFailures) {
    VerificationRecord record;
    record.HarmonicAt(1, 9, 2).AddSample(5.3);  // 6 % off a 5 % level: fails
    const std::vector<int> signals = {9};
    const HarmonicLevelGroup group = GroupHarmonicLevel(record, 5.0, signals);

    CHtmlText html;
    EXPECT_FALSE(
        AppendHarmonicRows(html, group, kPrimaryToleranceMultiplier, ToleranceStyle::PlusMinus));

    const std::string& text = html.Text();
    EXPECT_NE(text.find("<p align=\"center\">± 4.000</p>"), std::string::npos);
    EXPECT_NE(text.find("<span style=\"background-color: #FFFF00\">6.000</span>"),
              std::string::npos);
    // Pattern 7 leaves orders 10, 20 and 30 at level 0: 36 rows at level 5.
    std::size_t rows = 0;
    for (auto at = text.find("<tr>"); at != std::string::npos; at = text.find("<tr>", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, 36u);
    EXPECT_EQ(text.find("<p align=\"center\">10</p>"), std::string::npos);
}

}  // namespace
}  // namespace tesmar
