#include "tesmar/protocol/protocol_file.h"

#include <gtest/gtest.h>

#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

TEST(FinalProtocolFileName, CarriesSerialNumberAndMinute) {
    struct Case {
        int serial;
        LocalTime time;
        const char* expected;
    };
    const Case cases[] = {
        {123, {2026, 12, 15, 9, 5, 30}, "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm"},
        {7, {2027, 1, 5, 23, 59, 0}, "Поверка ВМ7.14 Зав№7 от 05_01_2027 2359.htm"},
        {100000, {999, 2, 28, 0, 0, 0}, "Поверка ВМ7.14 Зав№100000 от 28_02_ 999 0000.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinalProtocolFileName(c.serial, c.time), c.expected);
    }
    EXPECT_EQ(InterimProtocolFileName(), "tmp.htm");
    EXPECT_EQ(ProtocolFolder("/base"), "/base/Protocol");
}

TEST(ReplaceFileContents, WritesExactBytesAndReplacesWhole) {
    testing::TempFolder folder;
    const auto file = folder.path() / "a.htm";
    ASSERT_TRUE(ReplaceFileContents(file, std::string("long old content\r\n", 18)));
    ASSERT_TRUE(ReplaceFileContents(file, std::string("\xC0\0\r\n", 4)));
    EXPECT_EQ(testing::ReadBytes(file), std::string("\xC0\0\r\n", 4));
}

TEST(ReplaceFileContents, MissingFolderFails) {
    testing::TempFolder folder;
    EXPECT_FALSE(ReplaceFileContents(folder.path() / "missing" / "a.htm", "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
}  // namespace tesmar
