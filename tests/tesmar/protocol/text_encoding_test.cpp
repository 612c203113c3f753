/*
 * Checks the two steps that text takes into an HTML file: escaping of markup characters, and
 * conversion from UTF-8 to Windows-1251 with numeric references for characters that the code page
 * lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "tesmar/protocol/html_escape.h"
#include "tesmar/protocol/windows1251.h"

namespace tesmar {
namespace {

TEST(HtmlEscaped, EscapesMarkupCharactersOnly) {
    EXPECT_EQ(HtmlEscaped("<b>5 & 6</b> \"x\" 'y' °C"),
              "&lt;b&gt;5 &amp; 6&lt;/b&gt; \"x\" 'y' °C");
    // An existing entity is escaped again, so text must pass through HtmlEscaped once only.
    EXPECT_EQ(HtmlEscaped("&nbsp;"), "&amp;nbsp;");
    EXPECT_EQ(HtmlEscaped(""), "");
}

TEST(HtmlToWindows1251, ConvertsRussianAndSigns) {
    EXPECT_EQ(HtmlToWindows1251("Ая ёЁ №°±\r\n"),
              std::string("\xC0\xFF \xB8\xA8 \xB9\xB0\xB1\r\n"));
    EXPECT_EQ(HtmlToWindows1251(""), "");
}

TEST(HtmlToWindows1251, UnrepresentableCharactersBecomeReferences) {
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(HtmlToWindows1251("a\xCE\xB4"
                                "b"),
              "a&#948;b");  // δ
    EXPECT_EQ(HtmlToWindows1251("\xF0\x9F\x98\x80"
                                "Я"),
              "&#128512;\xDF");  // emoji
}

TEST(HtmlToWindows1251, MalformedUtf8BecomesReplacementReference) {
    EXPECT_EQ(HtmlToWindows1251("a\xFF"
                                "b"),
              "a&#65533;b");
    EXPECT_EQ(HtmlToWindows1251("a\xD0"), "a&#65533;");  // cut-off sequence at the end
}

// Each round turns 4 bytes into 7, so the output outgrows the input: 20000 bytes become 35000.
TEST(HtmlToWindows1251, LongTextsConvertWhole) {
    std::string utf8;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "Ж\xCE\xB4";
        expected += "\xC6&#948;";
    }
    EXPECT_EQ(HtmlToWindows1251(utf8), expected);
}

}  // namespace
}  // namespace tesmar
