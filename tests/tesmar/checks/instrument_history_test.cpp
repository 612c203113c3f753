/*
 * Checks the remembered instrument names and last-check texts, kept under numbered profile keys,
 * and the table they are collected from. ReadHistory turns the keys of one list into entries, and
 * SaveHistory merges the typed cells into those entries and writes them back. The table works
 * directly on the rows of StepResults, so an edit is at once visible to whoever reads the results.
 */
#include "tesmar/checks/instrument_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InstrumentHistoryTest : public ::testing::Test {
protected:
    // Fills keys numbered from 1 with values that carry their own number, so a shifted entry shows
    // where it came from.
    void Store(const std::string& pattern, int count) {
        for (int n = 1; n <= count; ++n) {
            profile.values[pattern + std::to_string(n)] = "old" + std::to_string(n);
        }
    }
    // Each list is read just before it is saved, because SaveHistory works from the entries it is
    // given and appends the new ones to them.
    void Save() {
        SaveHistory(profile, InstrumentHistory::Names,
                    ReadHistory(profile, InstrumentHistory::Names), table);
        SaveHistory(profile, InstrumentHistory::LastChecks,
                    ReadHistory(profile, InstrumentHistory::LastChecks), table);
    }

    testing::MemoryProfile profile;
    StepResults results;
    // Declared after results, since it refers to the instrument rows inside it.
    InstrumentsTable table{results.instruments};
};

// Key numbers decide the order, so "Б" from key 2 comes before "А" from key 5. Keys end at 10, and
// ToolLastCheck1 must not slip into the names although it begins with the same word.
TEST_F(InstrumentHistoryTest, ReadSkipsEmptyKeysAndKeepsKeyOrder) {
    profile.values = {{"Tool2", "Б"},
                      {"Tool5", "А"},
                      {"Tool11", "too far"},
                      {"Tool3", ""},
                      {"ToolLastCheck1", "01.02.2026 №7"}};
    EXPECT_THAT(ReadHistory(profile, InstrumentHistory::Names), ElementsAre("Б", "А"));
    EXPECT_THAT(ReadHistory(profile, InstrumentHistory::LastChecks), ElementsAre("01.02.2026 №7"));
    EXPECT_THAT(ReadHistory(testing::MemoryProfile{}, InstrumentHistory::Names), IsEmpty());
}

// Ten stored and two new make twelve, two too many. old1 and old2 fall out, old3 moves to key 1,
// old10 to key 8, and the new ones follow in row order.
TEST_F(InstrumentHistoryTest, TenStoredPlusTwoNewDropsTheTwoOldest) {
    Store("Tool", 10);
    table.SetCell(0, 1, "new A");
    table.SetCell(3, 1, "new B");
    Save();
    EXPECT_EQ(profile.values["Tool1"], "old3");
    EXPECT_EQ(profile.values["Tool8"], "old10");
    EXPECT_EQ(profile.values["Tool9"], "new A");
    EXPECT_EQ(profile.values["Tool10"], "new B");
}

TEST_F(InstrumentHistoryTest, DuplicatesAndBlanksAreNotStoredTextsAreTrimmed) {
    profile.values = {{"Tool1", "Ф5123"}, {"Tool2", "Е6-24"}};
    table.SetCell(0, 1, "Е6-24");      // already known: keeps its place
    table.SetCell(1, 1, "  Ц4352  ");  // stored trimmed
    table.SetCell(2, 1, "Ц4352");      // same once trimmed
    table.SetCell(3, 1, "   ");        // only spaces
    table.SetCell(4, 1, "ф5123");      // comparison is case-sensitive
    table.SetCell(5, 2, " 12.03.2026 ");
    table.SetCell(5, 3, "1 год");  // the interval is never remembered
    Save();
    EXPECT_THAT(ReadHistory(profile, InstrumentHistory::Names),
                ElementsAre("Ф5123", "Е6-24", "Ц4352", "ф5123"));
    EXPECT_THAT(ReadHistory(profile, InstrumentHistory::LastChecks), ElementsAre("12.03.2026"));
    for (const auto& [key, value] : profile.values) {
        EXPECT_NE(value, "1 год") << key;
    }
}

// Reading gives two entries, "a" and "c", which go to keys 1 and 2. Key 3 is not cleared, so "c"
// is then stored twice.
TEST_F(InstrumentHistoryTest, KeysBeyondTheEntriesWrittenKeepTheirValues) {
    // A gap at key 2 shifts the later entries down; the last key is written over nothing.
    profile.values = {{"Tool1", "a"}, {"Tool3", "c"}};
    Save();
    EXPECT_EQ(profile.values["Tool1"], "a");
    EXPECT_EQ(profile.values["Tool2"], "c");
    EXPECT_EQ(profile.values["Tool3"], "c");
}

TEST(InstrumentsTable, NumberedRowsEditsGoToTheMarkedRowOnly) {
    StepResults results;
    InstrumentsTable table{results.instruments};
    EXPECT_EQ(table.Cell(0, 0), " 1");
    EXPECT_EQ(table.Cell(9, 0), "10");
    // Without a marked row the edit is dropped and does not land in row 0.
    table.EditCurrentRow(1, "lost");  // no row marked yet
    for (int row = 0; row < kInstrumentRows; ++row) {
        EXPECT_EQ(table.Cell(row, 1), "");
    }
    table.SetCurrentRow(4);
    table.EditCurrentRow(1, "Ф");
    table.EditCurrentRow(1, "Ф5");
    EXPECT_EQ(table.Cell(4, 1), "Ф5");
    EXPECT_EQ(results.instruments[4].name, "Ф5") << "the protocol reads what was typed";
    table.SetCell(2, 0, "x");  // the row number is fixed
    EXPECT_EQ(table.Cell(2, 0), " 3");
    // Rows outside the table read as empty text, on either side of the range 0 to 9.
    EXPECT_EQ(table.Cell(10, 1), "");
    EXPECT_EQ(table.Cell(-1, 1), "");
}

// At 15 the exact shares are about 0.9 and 4.7, so rounding to nearest would give 1 and 5 where 0
// and 4 are expected.
TEST(InstrumentsTable, ColumnWidthsTruncateAfterMultiplying) {
    EXPECT_EQ(InstrumentColumnWidths(700), (std::array<int, 4>{43, 218, 218, 218}));
    EXPECT_EQ(InstrumentColumnWidths(15), (std::array<int, 4>{0, 4, 4, 4}));
}

}  // namespace
}  // namespace tesmar
