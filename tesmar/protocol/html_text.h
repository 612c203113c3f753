#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// Opening of the yellow highlight that marks a value out of tolerance; closed by "</span>".
inline constexpr std::string_view kHighlightOpen = "<span style=\"background-color: #FFFF00\">";
inline constexpr std::string_view kHighlightClose = "</span>";

// A cell's content without the white space around it (blanks, tabs, line breaks).
std::string_view TrimmedCellText(std::string_view text);

// Append-only HTML text of the result dialog and the protocol. Every operation appends one fixed
// fragment and returns the buffer for chaining. Content is written as given: callers put markup
// (symbols, highlights, entities) into it on purpose, and escape operator-typed text themselves.
// The text is UTF-8; it becomes Windows-1251 only where a file is written.
class CHtmlText {
public:
    const std::string& Text() const { return text_; }

    // "<tag attributes>content</tag>"; without attributes the blank before ">" stays.
    [[gnu::format(printf, 4, 5)]] CHtmlText& AppendElement(const char* tag, const char* attributes,
                                                           const char* format, ...);
    // A numbered h4 heading; numbers of 0 or less are left out.
    CHtmlText& AppendHeading(int number, std::string_view text);
    // "Таблица N" or "Таблица N - title" on the left, the unit at the bottom right.
    CHtmlText& AppendTableCaption(int number, std::string_view title, std::string_view unit);
    // "Заключение:" with the standard wording for passed or not; a failure is highlighted.
    CHtmlText& AppendConclusion(bool passed);
    // "Заключение:" with a text of the caller's; a failure is highlighted.
    CHtmlText& AppendConclusion(std::string_view text, bool passed);
    CHtmlText& BeginTable();
    CHtmlText& EndTable();
    CHtmlText& BeginRow();
    CHtmlText& EndRow();
    CHtmlText& AppendSpacer();
    // A cell with a centred, trimmed paragraph; spans of 1 or less are not written.
    [[gnu::format(printf, 5, 6)]] CHtmlText& AppendCell(int width, int columnSpan, int rowSpan,
                                                        const char* format, ...);
    // The centred paragraph of a cell; an empty content becomes "&nbsp" so borders still show.
    [[gnu::format(printf, 2, 3)]] CHtmlText& AppendCentredText(const char* format, ...);
    // Raw text, for the fixed fragments of the documents.
    CHtmlText& Append(std::string_view raw);

private:
    CHtmlText& AppendCentred(const std::string& content);

    std::string text_;
};

}  // namespace tesmar
