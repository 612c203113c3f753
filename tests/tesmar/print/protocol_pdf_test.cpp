#include "tesmar/print/protocol_pdf.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tesmar/core/verification_record.h"
#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"
#include "tests/tesmar/measure/scoped_tolerance_multiplier.h"
#include "tests/tesmar/print/pdf_reading.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::GoldenPath;
using testing::ReadBytes;

// The text without any white space, so that line breaks, wrapping and non-breaking spaces do not
// matter.
std::string Squashed(const std::string& text) {
    const QString spaced = QString::fromUtf8(text);
    QString squashed;
    for (const QChar c : spaced) {
        if (!c.isSpace()) {
            squashed += c;
        }
    }
    return squashed.toStdString();
}

// What the HTML shows, read without Qt: each run of text between two tags, its entities
// decoded. The texts of one table row are taken together, as one item, so a row found whole on
// one page is a row not split.
struct ShownText {
    std::string text;
    bool tableRow;
};

// Qt's expressions, not <regex>: GCC's <regex> trips the sanitizer builds' warnings.
QString DecodedEntities(const QString& text) {
    static const QRegularExpression entity("&(#[0-9]+|nbsp|quot|amp|lt|gt);");
    QString decoded;
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        if (name.startsWith('#')) {
            decoded += QChar(name.mid(1).toInt());
        } else {
            decoded += name == "nbsp"   ? QString(" ")
                       : name == "quot" ? QString("\"")
                       : name == "amp"  ? QString("&")
                       : name == "lt"   ? QString("<")
                                        : QString(">");
        }
        from = match.capturedEnd();
    }
    return decoded + text.mid(from);
}

std::vector<ShownText> ShownTexts(const std::string& html) {
    const QString body = QString::fromStdString(html.substr(html.find("<body>")));
    static const QRegularExpression tag("<(/?)([a-zA-Z0-9]+)[^>]*>");
    std::vector<ShownText> shown;
    std::string row;
    bool inRow = false;
    qsizetype from = 0;
    const auto take = [&](qsizetype to) {
        const std::string text = Squashed(DecodedEntities(body.mid(from, to - from)).toStdString());
        if (inRow) {
            row += text;
        } else if (!text.empty()) {
            shown.push_back({text, false});
        }
    };
    for (auto it = tag.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        take(match.capturedStart());
        if (match.captured(2) == "tr") {
            inRow = match.captured(1) != "/";
            if (!inRow && !row.empty()) {
                shown.push_back({row, true});
            }
            row.clear();
        }
        from = match.capturedEnd();
    }
    take(body.size());
    return shown;
}

class ProtocolPdfTest : public ::testing::Test {
protected:
    // The final protocol of a golden record, as the wizard writes it (and byte for byte the
    // golden file, so the test reads the very document the goldens hold).
    static std::string GoldenProtocol(const std::string& name) {
        const RecordFile file = LoadRecordFile(GoldenPath(name + ".json"));
        const testing::ScopedToleranceMultiplier multiplier(
            ToleranceMultiplierFor(file.record.kind));
        const std::string html = ProtocolDocument({file.record, file.steps, file.states},
                                                  ProtocolForm::Final, file.localTime);
        EXPECT_EQ(HtmlToWindows1251(html), ReadBytes(GoldenPath(name + ".htm")));
        return html;
    }

    std::filesystem::path Print(const std::string& html) {
        const std::filesystem::path pdf = folder.path() / "protocol.pdf";
        std::ofstream(pdf, std::ios::binary) << ProtocolPdf(html);
        return pdf;
    }

    std::string Quoted(const std::filesystem::path& path) const {
        return "'" + path.string() + "'";
    }

    // The text of each page in drawing order, squashed, without its page number.
    std::vector<std::string> PageTexts(const std::filesystem::path& pdf) {
        const testing::ProgramRun run = testing::RunPoppler(
            "pdftotext", "-raw -enc UTF-8 " + Quoted(pdf) + " -", folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> pages;
        std::istringstream text(run.out);
        static const QRegularExpression footer("Страница[0-9]+из[0-9]+$");
        for (std::string page; std::getline(text, page, '\f');) {
            pages.push_back(QString::fromStdString(Squashed(page)).remove(footer).toStdString());
        }
        if (!pages.empty() && pages.back().empty()) {
            pages.pop_back();  // after the last page's form feed
        }
        return pages;
    }

    testing::TempFolder folder;
};

TEST_F(ProtocolPdfTest, AWholePrimaryVerificationKeepsEveryTextInOrderAndNoRowSplit) {
    const std::string html = GoldenProtocol("primary_all_manual");
    const std::vector<std::string> pages = PageTexts(Print(html));
    ASSERT_GT(pages.size(), 3u) << "a whole verification fills several pages";

    std::string all;
    std::vector<std::size_t> pageEnds;
    for (const std::string& page : pages) {
        all += page;
        pageEnds.push_back(all.size());
    }
    const auto pageAt = [&](std::size_t at) {
        return std::upper_bound(pageEnds.begin(), pageEnds.end(), at) - pageEnds.begin();
    };
    const std::vector<ShownText> shown = ShownTexts(html);
    ASSERT_GT(shown.size(), 300u);
    std::size_t at = 0;
    int rows = 0;
    for (const ShownText& item : shown) {
        const std::size_t found = all.find(item.text, at);
        ASSERT_NE(found, std::string::npos)
            << "\"" << item.text << "\" is missing or out of order; the text after the previous "
            << "one: " << all.substr(at, 300);
        if (item.tableRow) {
            ++rows;
            EXPECT_EQ(pageAt(found), pageAt(found + item.text.size() - 1))
                << "table row split across pages: " << item.text;
        }
        at = found + item.text.size();
    }
    EXPECT_GT(rows, 200);
}

TEST_F(ProtocolPdfTest, EveryFontIsEmbeddedWithItsUnicodeMap) {
    const std::filesystem::path pdf = Print(GoldenProtocol("primary_all_manual"));
    const testing::ProgramRun run = testing::RunPoppler("pdffonts", Quoted(pdf), folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // name type encoding emb sub uni object ID, below two lines of heading
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    int fonts = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(field.size(), 6u) << line;
        const std::size_t n = field.size();
        EXPECT_EQ(field[n - 5], "yes") << "not embedded: " << line;
        EXPECT_EQ(field[n - 3], "yes") << "no Unicode map, the text cannot be copied: " << line;
        ++fonts;
    }
    EXPECT_GT(fonts, 0) << run.out;
}

TEST_F(ProtocolPdfTest, PagesAreA4PortraitNumberedOfTheirCount) {
    const std::filesystem::path pdf = Print(GoldenProtocol("primary_all_manual"));
    const testing::ProgramRun info = testing::RunPoppler("pdfinfo", Quoted(pdf), folder.path());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("595 x 842 pts (A4)"), std::string::npos)
        << "A4 portrait: " << info.out;
    EXPECT_NE(info.out.find("Протокол поверки КВИРТА ВМ7.14 от 15.12.2026. 09:05"),
              std::string::npos)
        << "the title: " << info.out;

    const testing::ProgramRun text =
        testing::RunPoppler("pdftotext", "-raw -enc UTF-8 " + Quoted(pdf) + " -", folder.path());
    std::istringstream pages(text.out);
    std::vector<std::string> footers;
    for (std::string page; std::getline(pages, page, '\f');) {
        const std::size_t at = page.rfind("Страница");
        if (at != std::string::npos) {
            footers.push_back(Squashed(page.substr(at)));
        }
    }
    ASSERT_GT(footers.size(), 1u);
    for (std::size_t i = 0; i < footers.size(); ++i) {
        EXPECT_EQ(footers[i],
                  "Страница" + std::to_string(i + 1) + "из" + std::to_string(footers.size()));
    }
}

}  // namespace
}  // namespace tesmar
