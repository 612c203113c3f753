/*
 * Builds HTML by appending to a single string, so the order of the calls is the order of the
 * markup. Tables and rows are opened and closed by separate calls that nothing here pairs up; the
 * caller has to match each Begin with its End. The printf-style methods format through FormatCv,
 * which keeps decimal points independent of the locale, and cell contents then go through
 * AppendCentred for trimming.
 */
#include "tesmar/protocol/html_text.h"

#include <cstdarg>

#include "tesmar/protocol/c_format.h"

namespace tesmar {

CHtmlText& CHtmlText::AppendElement(const char* tag, const char* attributes, const char* format,
                                    ...) {
    std::va_list args;
    va_start(args, format);
    // The content is formatted in full before text_ grows, so an argument may even point into
    // Text(); appending first could move the buffer away from under it.
    const std::string content = FormatCv(format, args);
    va_end(args);
    text_ += FormatC("<%s %s>", tag, attributes ? attributes : "");
    text_ += content;
    text_ += FormatC("</%s>", tag);
    return *this;
}

CHtmlText& CHtmlText::AppendHeading(int number, std::string_view text) {
    text_ += "<h4 align=\"left\">";
    if (number > 0) {
        text_ += FormatC("%d. ", number);
    }
    text_ += text;
    text_ += "</h4>\r\n";
    return *this;
}

CHtmlText& CHtmlText::AppendTableCaption(int number, std::string_view title,
                                         std::string_view unit) {
    text_ +=
        "<div align=\"left\">\r\n<table border=\"0\" width=\"100%\">\r\n       <tr>\r\n"
        "           <td width=\"80%\" valign=\"top\" align=\"left\">Таблица ";
    text_ += FormatC("%d", number);
    if (!title.empty()) {
        text_ += " - ";
        text_ += title;
    }
    text_ += "</td>\r\n           <td width=\"20%\" valign=\"bottom\" align=\"right\">";
    text_ += unit;
    text_ += "</td>\r\n       </tr>\r\n   </table>\r\n</div>\r\n";
    return *this;
}

CHtmlText& CHtmlText::AppendConclusion(bool passed) {
    return AppendConclusion(
        passed ? "соответствуют требованиям ТУ" : "не соответствуют требованиям ТУ", passed);
}

// A failed result gets the opening and the closing highlight under the same condition, so the span
// stays balanced.
CHtmlText& CHtmlText::AppendConclusion(std::string_view text, bool passed) {
    text_ +=
        "<p></p>\r\n<div align=center>\r\n"
        "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr>\r\n"
        "<td><h5>Заключение:&nbsp;</h5></td>\r\n<td>\r\n";
    if (!passed) {
        text_ += kHighlightOpen;
    }
    text_ += text;
    text_ += "\r\n";
    if (!passed) {
        text_ += kHighlightClose;
    }
    text_ += "</td></tr>\r\n</table></div>\r\n";
    return *this;
}

CHtmlText& CHtmlText::BeginTable() {
    return Append(
        "<div align=left>\r\n"
        "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\r\n");
}

CHtmlText& CHtmlText::EndTable() {
    return Append("</table></div>\r\n");
}

CHtmlText& CHtmlText::BeginRow() {
    return Append("<tr>\r\n");
}

CHtmlText& CHtmlText::EndRow() {
    return Append("</tr>\r\n");
}

CHtmlText& CHtmlText::AppendSpacer() {
    return Append("<p>&nbsp;</p>\r\n");
}

// The width is a percentage: 9 is written as width="9%". Rows that lie under a cell with a row
// span above 1 must leave that cell out.
CHtmlText& CHtmlText::AppendCell(int width, int columnSpan, int rowSpan, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string content = FormatCv(format, args);
    va_end(args);
    text_ += FormatC("<td width=\"%d%%\"", width);
    if (columnSpan > 1) {
        text_ += FormatC(" colspan=\"%d\"", columnSpan);
    }
    if (rowSpan > 1) {
        text_ += FormatC(" rowspan=\"%d\"", rowSpan);
    }
    text_ += ">";
    AppendCentred(content);
    text_ += "</td>\r\n";
    return *this;
}

CHtmlText& CHtmlText::AppendCentredText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string content = FormatCv(format, args);
    va_end(args);
    return AppendCentred(content);
}

CHtmlText& CHtmlText::AppendCentred(const std::string& content) {
    // This is a view into `content`, which outlives its use here.
    const std::string_view trimmed = TrimmedCellText(content);
    text_ += "<p align=\"center\">";
    text_ += trimmed.empty() ? "&nbsp" : trimmed;
    text_ += "</p>";
    return *this;
}

std::string_view TrimmedCellText(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kWhiteSpace);
    // Text that is empty or all white space has no first character to keep, and the subtraction
    // below would be meaningless.
    if (first == std::string_view::npos) {
        return {};
    }
    // For a blank, "1.5" and a line feed, first is 1 and the last kept index is 3, so the length
    // is 3 - 1 + 1 = 3.
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

CHtmlText& CHtmlText::Append(std::string_view raw) {
    text_ += raw;
    return *this;
}

}  // namespace tesmar
