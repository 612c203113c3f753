/*
 * Pins how text becomes an optional double and how white space is trimmed. Text that gives no
 * number, or one that is not finite, must come back as nullopt rather than as 0.
 */
#include "tesmar/checks/number_text.h"

#include <clocale>

#include <gtest/gtest.h>

namespace tesmar {
namespace {

struct Case {
    const char* text;
    std::optional<double> number;
};

TEST(TextToNumber, ReadsLikeTheCLibraryWithZeroOnlyAsTheWholeText) {
    // Text after a number is ignored unless the number is zero: "2x" reads as 2, but "0x" and "0
    // 0" are refused.
    const Case cases[] = {
        {"", std::nullopt},    {"   ", std::nullopt},   {" 5 ", 5.0}, {"0", 0.0},
        {"abc", std::nullopt}, {"1e999", std::nullopt}, {"2x", 2.0},  {"0x", std::nullopt},
        {"00", 0.0},           {"\t12.5\n", 12.5},      {"0.0", 0.0}, {"-3", -3.0},
        {"nan", std::nullopt}, {"0 0", std::nullopt},   {"1,5", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

TEST(TextToNumber, DecimalPointWhateverTheDesktopLocale) {
    // A desktop with a decimal comma must not change how "2.5" is read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied to a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string restore = previous ? previous : "C";
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") ||
                std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        << "no locale with a decimal comma is installed (scripts/setup makes ru_RU.UTF-8)";
    EXPECT_EQ(TextToNumber("2.5"), 2.5);
    std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(Trimmed, RemovesWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(Trimmed("  Ф5123 № 1 \t"), "Ф5123 № 1");
    EXPECT_EQ(Trimmed(" \r\n "), "");
    EXPECT_EQ(Trimmed("x"), "x");
}

}  // namespace
}  // namespace tesmar
