/*
 * Pins down the exact text of single cells and of whole tables, where the cells are expected to be
 * quoted by the same rules.
 */
#include "tesmar/journal_tools/csv_table.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

// Two rules combine: a leading =, +, -, @, tab or CR gets an apostrophe, and a semicolon, quote,
// CR or LF anywhere puts the cell in quotes. "\r=1+1" needs both, "\t" only the first.
TEST(CsvCell, QuotesWhatWouldBreakTheTableAndDisarmsFormulas) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"", ""},
        {"00123", "00123"},
        {"Иванов И.И.", "Иванов И.И."},
        {"ООО «Пример»; филиал", "\"ООО «Пример»; филиал\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"\t", "'\t"},
        {"a\tb", "a\tb"},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvCell(c.text), c.cell) << c.text;
    }
}

TEST(CsvTable, SeparatesCellsBySemicolonAndLinesByCrLf) {
    EXPECT_EQ(CsvTable({{"serial", "owner"}, {"00123", "a;b"}, {"7", ""}}),
              "serial;owner\r\n00123;\"a;b\"\r\n7;\r\n");
    EXPECT_EQ(CsvTable({}), "");
}

}  // namespace
}  // namespace tesmar
