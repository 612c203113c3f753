/*
 * Checks the reading of the semicolon-separated table that gives stickers and pressures by serial
 * number. Good input is compared value by value in the resulting map; malformed input must throw a
 * RegistryError whose text names the line.
 */
#include "tesmar/registry/verification_values.h"

#include <gtest/gtest.h>

#include <string>

#include "tesmar/registry/registry_error.h"

namespace tesmar {
namespace {

// The input also carries a byte order mark, spaces around a column name, CRLF line ends and a
// blank line, none of which may disturb the result. Serial "00042" is stored under the number 42.
TEST(VerificationValues, ReadsColumnsInAnyOrderWithEmptyCellsGivingNothing) {
    const ValuesBySerial values = ParseVerificationValues(
        "\xEF\xBB\xBFpressure; serial ;sticker\r\n"
        "99,1;00042;12345678901\r\n"
        "\r\n"
        ";123;10987654321\r\n"
        "100.5;7;\r\n");

    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values.at(42).sticker, "12345678901");
    EXPECT_EQ(values.at(42).pressure, "99,1 кПа");
    EXPECT_EQ(values.at(123).sticker, "10987654321");
    EXPECT_FALSE(values.at(123).pressure);
    EXPECT_FALSE(values.at(7).sticker);
    EXPECT_EQ(values.at(7).pressure, "100,5 кПа");
}

TEST(VerificationValues, RefusesMalformedTablesNamingLineAndColumn) {
    const struct {
        std::string csv;
        std::string message;
    } cases[] = {
        {"serial;sticker\n42;1234\n", "line 2: sticker: \"1234\" is not 11 digits"},
        {"serial;sticker\n42;1234567890X\n", "line 2: sticker: \"1234567890X\" is not 11 digits"},
        {"serial;pressure\n42;750\n",
         "line 2: pressure: \"750\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {"serial;sticker\n№42;12345678901\n",
         "line 2: serial: \"№42\" is not a whole number from 0 to 2147483647"},
        {"serial;sticker\n42;12345678901\n42;10987654321\n",
         "line 3: serial 42 is listed twice (also on line 2)"},
        {"serial;sticker\n42\n", "line 2: the header names 2 columns, this line has 1"},
        {"serial,sticker\n42,12345678901\n",
         "line 1: unknown column \"serial,sticker\" (columns are serial, sticker and pressure, "
         "separated by ';')"},
        {"sticker\n12345678901\n",
         "line 1: the header names \"serial\" once and the others at most once"},
    };
    for (const auto& c : cases) {
        try {
            ParseVerificationValues(c.csv);
            ADD_FAILURE() << "accepted; expected: " << c.message;
        } catch (const RegistryError& e) {
            // The whole message is compared, not just its beginning.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tesmar
