/*
 * Pins down, byte for byte, the HTML that CHtmlText writes for headings, captions, conclusions,
 * tables and cells. Most of the checks are rows of a table: each row pairs a function that writes
 * to a document with the text it has to add, and one parameterized test runs them in turn. String
 * constants hold the long markup that several rows share, so a row spells out just what its own
 * arguments change. Two separate tests cover the chaining of calls and number formatting under a
 * locale with decimal commas.
 */
#include "tesmar/protocol/html_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "tesmar/protocol/html_symbols.h"

namespace tesmar {
namespace {

// One row of the table. The name becomes the last part of the test's name, so it must be unique in
// the suite and made of letters and digits. The expected text holds only what the write function
// adds, not what the document held before it.
struct WriterCase {
    const char* name;
    std::function<void(CHtmlText&)> write;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriterCase. Without it, a failure message would show the raw bytes of the struct instead of the
// case name.
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

class HtmlTextBytes : public ::testing::TestWithParam<WriterCase> {};

TEST_P(HtmlTextBytes, AppendsExactly) {
    CHtmlText html;
    // Text already in the document shows that an operation adds to the end: one that cleared or
    // replaced the content would lose this prefix and fail the comparison.
    html.Append("before|");
    GetParam().write(html);
    EXPECT_EQ(html.Text(), "before|" + GetParam().expected);
}

// Stops right after the blank that precedes the table number. A row adds the number and, if there
// is a title, a dash and the title: number 6 gives "6 - Средства поверки", while number 3 with an
// empty title gives just "3".
const std::string kCaptionOpen =
    "<div align=\"left\">\r\n<table border=\"0\" width=\"100%\">\r\n       <tr>\r\n"
    "           <td width=\"80%\" valign=\"top\" align=\"left\">Таблица ";
// Ends the title cell and opens the one for the unit. That second cell is written even when the
// unit is empty, in which case the closing part follows at once.
const std::string kCaptionMiddle =
    "</td>\r\n           <td width=\"20%\" valign=\"bottom\" align=\"right\">";
const std::string kCaptionClose = "</td>\r\n       </tr>\r\n   </table>\r\n</div>\r\n";
const std::string kConclusionOpen =
    "<p></p>\r\n<div align=center>\r\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" "
    "cellpadding=\"0\">\r\n<tr>\r\n<td><h5>Заключение:&nbsp;</h5></td>\r\n<td>\r\n";
const std::string kConclusionClose = "</td></tr>\r\n</table></div>\r\n";
// Opens the span only. Rows for a failed conclusion close it after the line break that ends the
// text, so the break lies inside the highlight.
const std::string kHighlight = "<span style=\"background-color: #FFFF00\">";

INSTANTIATE_TEST_SUITE_P(
    Operations, HtmlTextBytes,
    ::testing::Values(
        WriterCase{"ElementWithAttributes",
                   [](CHtmlText& h) { h.AppendElement("h1", "align=\"center\"", "Протокол"); },
                   "<h1 align=\"center\">Протокол</h1>"},
        WriterCase{
            "ElementWithoutAttributesKeepsBlank",
            [](CHtmlText& h) { h.AppendElement("p", nullptr, "Дата: %02d.%02d.%04d", 5, 1, 2027); },
            "<p >Дата: 05.01.2027</p>"},
        WriterCase{
            "ElementContentIsNotEscaped",
            [](CHtmlText& h) { h.AppendElement("p", "align=\"left\"", "%s", "a&nbsp;<b>b</b>"); },
            "<p align=\"left\">a&nbsp;<b>b</b></p>"},
        WriterCase{"HeadingNumbered", [](CHtmlText& h) { h.AppendHeading(4, "Внешний осмотр."); },
                   "<h4 align=\"left\">4. Внешний осмотр.</h4>\r\n"},
        WriterCase{"HeadingZeroHasNoNumber", [](CHtmlText& h) { h.AppendHeading(0, "Текст"); },
                   "<h4 align=\"left\">Текст</h4>\r\n"},
        WriterCase{"HeadingNegativeHasNoNumber", [](CHtmlText& h) { h.AppendHeading(-3, "Текст"); },
                   "<h4 align=\"left\">Текст</h4>\r\n"},
        WriterCase{"CaptionWithUnitOnly",
                   [](CHtmlText& h) { h.AppendTableCaption(3, "", "в герцах"); },
                   kCaptionOpen + "3" + kCaptionMiddle + "в герцах" + kCaptionClose},
        WriterCase{"CaptionWithTitleAndNoUnit",
                   [](CHtmlText& h) { h.AppendTableCaption(6, "Средства поверки", ""); },
                   kCaptionOpen + "6 - Средства поверки" + kCaptionMiddle + kCaptionClose},
        WriterCase{"ConclusionPassed", [](CHtmlText& h) { h.AppendConclusion(true); },
                   kConclusionOpen + "соответствуют требованиям ТУ\r\n" + kConclusionClose},
        WriterCase{"ConclusionFailedIsHighlighted", [](CHtmlText& h) { h.AppendConclusion(false); },
                   kConclusionOpen + kHighlight + "не соответствуют требованиям ТУ\r\n</span>" +
                       kConclusionClose},
        WriterCase{"ConclusionTextPassed",
                   [](CHtmlText& h) { h.AppendConclusion("(&nbsp;) годен.", true); },
                   kConclusionOpen + "(&nbsp;) годен.\r\n" + kConclusionClose},
        WriterCase{
            "ConclusionTextFailed",
            [](CHtmlText& h) { h.AppendConclusion("Проверка не проводилась", false); },
            kConclusionOpen + kHighlight + "Проверка не проводилась\r\n</span>" + kConclusionClose},
        WriterCase{
            "TableAndRowBrackets",
            [](CHtmlText& h) { h.BeginTable().BeginRow().EndRow().EndTable().AppendSpacer(); },
            "<div align=left>\r\n<table border=\"1\" width=\"100%\" cellspacing=\"0\" "
            "cellpadding=\"0\">\r\n<tr>\r\n</tr>\r\n</table></div>\r\n<p>&nbsp;</p>\r\n"},
        WriterCase{"CellPlain", [](CHtmlText& h) { h.AppendCell(20, 1, 1, "%.03f", 1.5); },
                   "<td width=\"20%\"><p align=\"center\">1.500</p></td>\r\n"},
        WriterCase{"CellSpansBelowTwoAreNotWritten",
                   [](CHtmlText& h) { h.AppendCell(5, 0, -1, "x"); },
                   "<td width=\"5%\"><p align=\"center\">x</p></td>\r\n"},
        WriterCase{"CellColumnSpanOnly", [](CHtmlText& h) { h.AppendCell(27, 3, 1, "Заголовок"); },
                   "<td width=\"27%\" colspan=\"3\"><p align=\"center\">Заголовок</p></td>\r\n"},
        WriterCase{"CellRowSpanOnly", [](CHtmlText& h) { h.AppendCell(9, 1, 2, "n ="); },
                   "<td width=\"9%\" rowspan=\"2\"><p align=\"center\">n =</p></td>\r\n"},
        WriterCase{
            "CellColumnSpanBeforeRowSpan", [](CHtmlText& h) { h.AppendCell(40, 2, 3, "a"); },
            "<td width=\"40%\" colspan=\"2\" rowspan=\"3\"><p align=\"center\">a</p></td>\r\n"},
        WriterCase{"CellContentTrimmedInnerBlanksKept",
                   [](CHtmlText& h) { h.AppendCell(10, 1, 1, " %.1f  и  x\t\r\n", 12.5); },
                   "<td width=\"10%\"><p align=\"center\">12.5  и  x</p></td>\r\n"},
        WriterCase{"CellEmptyBecomesNbspWithoutSemicolon",
                   [](CHtmlText& h) { h.AppendCell(10, 1, 1, "%s", ""); },
                   "<td width=\"10%\"><p align=\"center\">&nbsp</p></td>\r\n"},
        WriterCase{"CellWhiteSpaceOnlyBecomesNbsp",
                   [](CHtmlText& h) { h.AppendCell(10, 1, 1, " \t\r\n "); },
                   "<td width=\"10%\"><p align=\"center\">&nbsp</p></td>\r\n"},
        WriterCase{"CentredText", [](CHtmlText& h) { h.AppendCentredText("  %d ", 7); },
                   "<p align=\"center\">7</p>"},
        WriterCase{"SymbolsInCell",
                   [](CHtmlText& h) { h.AppendCell(10, 1, 1, "%s", symbols::kDipDepth); },
                   "<td width=\"10%\"><p align=\"center\"><b><i>&#948;U</i><font "
                   "size=\"1\">п</font></b></p></td>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each call must return the same document by reference. If BeginRow returned a copy, the cell and
// the row end would go into that copy and be missing from html.
TEST(HtmlText, OperationsChain) {
    CHtmlText html;
    html.BeginRow().AppendCell(1, 1, 1, "a").EndRow();
    EXPECT_EQ(html.Text(), "<tr>\r\n<td width=\"1%\"><p align=\"center\">a</p></td>\r\n</tr>\r\n");
}

// The desktop session may run with a locale that writes decimal commas; the documents never do.
TEST(HtmlText, NumbersUseDecimalPointsWhateverTheLocale) {
    // Copied into a string because setlocale may reuse the buffer it returns on the next call, and
    // the name is needed again for restoring.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop
    // settles on the first one the machine has.
    for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    // Without a comma locale the check below would pass and prove nothing, so the test fails here
    // instead. The locale is still unchanged at this point and needs no restoring.
    ASSERT_TRUE(switched) << "no locale with a decimal comma is installed (scripts/setup makes "
                             "ru_RU.UTF-8)";
    CHtmlText html;
    // Under the chosen locale plain printf formatting would give "0,050".
    html.AppendCentredText("%.03f", 0.05);
    // The locale belongs to the whole process, so it is put back before the check; tests that run
    // later would otherwise inherit the decimal comma.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(html.Text(), "<p align=\"center\">0.050</p>");
}

}  // namespace
}  // namespace tesmar
