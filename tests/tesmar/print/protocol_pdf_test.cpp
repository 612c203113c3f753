#include "tesmar/print/protocol_pdf.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tesmar/core/verification_record.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"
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
    bool startsHeading = false;  // the first text of a section heading (h3, h4)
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
    bool headingStarts = false;
    qsizetype from = 0;
    const auto take = [&](qsizetype to) {
        const std::string text = Squashed(DecodedEntities(body.mid(from, to - from)).toStdString());
        if (inRow) {
            row += text;
        } else if (!text.empty()) {
            shown.push_back({text, false, headingStarts});
            headingStarts = false;
        }
    };
    for (auto it = tag.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        take(match.capturedStart());
        if ((match.captured(2) == "h3" || match.captured(2) == "h4") && match.captured(1) != "/") {
            headingStarts = true;
        }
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

// A verification as an operator could leave it: either kind, manual checks mostly passed,
// measurement pages shown or not, each signal untested, passed or failed with errors around its
// tolerance, dips tested without data now and then, instrument rows of every length, and typed
// texts long enough to wrap. Everything the protocol prints moves with the seed.
struct GeneratedRecord {
    VerificationRecord record;
    StepResults steps;
    SignalStateTable states;
    LocalTime time{2026, 12, 15, 9, 5, 0};
};

std::string Words(std::mt19937& random, int count) {
    static const char* const kWords[] = {
        "Калибратор", "трёхфазный", "№",       "1024",       "Энергомонитор",
        "св.",        "4411",       "поверен", "ООО",        "«Метрология»",
        "МОм",        "12.03.2026", "и",       "Измеритель", "ёмкости"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : " ");
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

void AddSamples(ValueBase& value, std::mt19937& random) {
    const int samples = 1 + static_cast<int>(random() % 3);
    std::uniform_real_distribution<double> spread(-1.3, 1.3);
    for (int i = 0; i < samples; ++i) {
        const double error = spread(random) * value.Tolerance(kPeriodicToleranceMultiplier);
        value.AddSample(value.IsRelative() ? value.nominal * (1 + error / 100)
                                           : value.nominal + error);
    }
}

// Samples for every value a signal has in the record: a dip's or overvoltage's level and
// duration, or a voltage signal's frequency, unbalances, deviations and harmonics.
void AddSignalSamples(VerificationRecord& r, int signal, std::mt19937& random) {
    if (signal >= kVoltageSignalCount) {
        AddSamples(r.EventLevel(signal), random);
        AddSamples(r.EventDuration(signal), random);
        return;
    }
    AddSamples(r.frequency[static_cast<std::size_t>(signal)], random);
    AddSamples(r.k0u[static_cast<std::size_t>(signal)], random);
    AddSamples(r.k2u[static_cast<std::size_t>(signal)], random);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        AddSamples(r.deviation[static_cast<std::size_t>(phase)][static_cast<std::size_t>(signal)],
                   random);
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            AddSamples(r.HarmonicAt(phase, signal, order), random);
        }
    }
}

GeneratedRecord GenerateRecord(unsigned seed) {
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    GeneratedRecord g;
    g.record.kind = chance(50) ? VerificationKind::Primary : VerificationKind::Periodic;
    g.record.serialNumber = static_cast<std::int32_t>(random() % 100000);
    StepResults& s = g.steps;
    s.temperature = chance(80) ? std::to_string(15 + random() % 11) : Words(random, random() % 40);
    s.humidity = std::to_string(30 + random() % 51);
    s.climateOk = chance(93);
    s.inspectionConfirmed = chance(93);
    for (std::string& text : s.insulationResistance) {
        text = std::to_string(random() % 100);
    }
    s.insulationOk = chance(93);
    s.strengthPassed = chance(93);
    for (std::size_t i = 0; i < s.inputResistance.size(); ++i) {
        s.inputResistance[i] = std::to_string(400 + random() % 300);
        s.inputCapacitance[i] =
            chance(90) ? std::to_string(100 + random() % 150) : Words(random, 1 + random() % 12);
    }
    s.inputResistanceOk = chance(93);
    s.inputCapacitanceOk = chance(93);
    for (InstrumentRow& row : s.instruments) {
        if (chance(60)) {
            row = {Words(random, 1 + random() % 25), Words(random, random() % 8),
                   chance(80) ? "1 год" : Words(random, random() % 5)};
        }
    }
    for (const SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
        g.states.SetShown(page, chance(80));
    }
    const int tested = static_cast<int>(random() % 101);  // percent of the signals
    for (int signal = 0; signal < kSignalCount; ++signal) {
        if (!g.states.PageShown(PlaceOfSignal(signal).page) || !chance(tested)) {
            continue;
        }
        g.states.SetState(signal, chance(80) ? SignalState::Passed : SignalState::Failed);
        if (signal >= kVoltageSignalCount && !chance(90)) {
            continue;
        }
        AddSignalSamples(g.record, signal, random);
    }
    return g;
}

std::string ProtocolOf(const GeneratedRecord& g) {
    return ProtocolDocument({g.record, g.steps, g.states}, ProtocolForm::Final, g.time);
}

// A short periodic verification with one signal of each check, so that every section has its
// heading, caption, table and conclusion on few pages; `padding` words typed as the temperature
// move everything after it down, a line for every few words.
std::string PaddedProtocol(int padding) {
    GeneratedRecord g;
    g.record.kind = VerificationKind::Periodic;
    g.record.serialNumber = 123;
    g.steps.inspectionConfirmed = true;
    g.steps.temperature = "21";
    for (int i = 0; i < padding; ++i) {
        g.steps.temperature += " ж";
    }
    g.steps.instruments[0] = {"Калибратор трёхфазный, № 1024", "12.03.2026, св. № 4411", "1 год"};
    g.steps.instruments[1] = {"Мегаомметр, № 77", "01.02.2026", "1 год"};
    std::mt19937 random(7);
    for (const SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
        g.states.SetShown(page);
    }
    for (const int signal : {0, 12, 18, 23}) {
        g.states.SetState(signal, SignalState::Passed);
        AddSignalSamples(g.record, signal, random);
    }
    return ProtocolOf(g);
}

class ProtocolPdfTest : public ::testing::Test {
protected:
    // The final protocol of a golden record, as the wizard writes it (and byte for byte the
    // golden file, so the test reads the very document the goldens hold).
    static std::string GoldenProtocol(const std::string& name) {
        const RecordFile file = LoadRecordFile(GoldenPath(name + ".json"));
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

    // What of the HTML's texts the PDF's pages lose: each text in order, each table row on one
    // page, and the signature block (date, "Проверку произвел", the signature line) together on
    // the last page. Empty when nothing is lost.
    struct Reading {
        std::string lost;
        std::size_t texts = 0;
        int rows = 0;
        std::size_t pages = 0;
    };
    Reading Lost(const std::string& html) {
        const std::vector<std::string> pages = PageTexts(Print(html));
        Reading reading;
        reading.pages = pages.size();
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
        reading.texts = shown.size();
        std::size_t at = 0;
        for (const ShownText& item : shown) {
            const std::size_t found = all.find(item.text, at);
            if (found == std::string::npos) {
                reading.lost += "\"" + item.text +
                                "\" is missing or out of order; the text after " +
                                "the previous one: " + all.substr(at, 300) + "\n";
                continue;
            }
            if (item.tableRow) {
                ++reading.rows;
                if (pageAt(found) != pageAt(found + item.text.size() - 1)) {
                    reading.lost += "table row split across pages: " + item.text + "\n";
                }
            }
            at = found + item.text.size();
        }
        const std::string signature = Squashed(
            "Проверку произвел: (ФИО)_____________________     (Подпись)"
            "______________________");
        const std::size_t date = html.find("<p >Дата: ");
        if (date != std::string::npos && !pages.empty()) {
            const std::size_t from = date + 4;
            const std::string dated =
                Squashed(html.substr(from, html.find("</p>", from) - from)) + signature;
            if (pages.back().find(dated) == std::string::npos) {
                reading.lost +=
                    "the date and the signature block are not together on the last "
                    "page: " +
                    pages.back().substr(pages.back().size() > 400 ? pages.back().size() - 400 : 0) +
                    "\n";
            }
        }
        return reading;
    }

    testing::TempFolder folder;
};

TEST_F(ProtocolPdfTest, AWholePrimaryVerificationKeepsEveryTextInOrderAndNoRowSplit) {
    const Reading reading = Lost(GoldenProtocol("primary_all_manual"));
    EXPECT_GT(reading.pages, 3u) << "a whole verification fills several pages";
    EXPECT_GT(reading.texts, 300u);
    EXPECT_GT(reading.rows, 200);
    EXPECT_TRUE(reading.lost.empty()) << reading.lost;
}

// Whatever a verification holds, and so wherever its page breaks fall, the PDF says all the
// HTML says.
TEST_F(ProtocolPdfTest, GeneratedRecordsKeepEveryTextInOrder) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const std::string html = ProtocolOf(GenerateRecord(seed));
        const Reading reading = Lost(html);
        EXPECT_TRUE(reading.lost.empty()) << "record of seed " << seed << ":\n" << reading.lost;
    }
}

// Typed text of growing length pushes the sections down line by line until each section heading,
// and the closing conclusion with the date and the signature below it, has come to the foot of a
// page: wherever the break falls, nothing is lost, and a heading that does not fit with what it
// leads into starts the next page.
TEST_F(ProtocolPdfTest, EverySectionAtAPageBreakKeepsEveryText) {
    // How many padding words fill a line, read from a protocol with many of them.
    std::size_t perLine = 0;
    {
        std::istringstream lines(
            testing::RunPoppler("pdftotext",
                                "-raw -enc UTF-8 " + Quoted(Print(PaddedProtocol(400))) + " -",
                                folder.path())
                .out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("ж ж")) {
                perLine = std::max(perLine, static_cast<std::size_t>(
                                                std::count(line.begin(), line.end(), ' ') + 1));
            }
        }
    }
    ASSERT_GT(perLine, 5u);

    // The headings after the padded text, which it moves.
    std::set<std::string> headings;
    bool padded = false;
    for (const ShownText& item : ShownTexts(PaddedProtocol(0))) {
        padded = padded || item.text.starts_with("Температуравоздуха");
        if (padded && item.startsHeading) {
            headings.insert(item.text);
        }
    }
    ASSERT_GT(headings.size(), 8u);
    std::set<std::string> startedAPage;
    int prints = 0;
    // Two lines a step, up to most of a page (it holds about 80): the padded paragraph itself
    // stays shorter than a page.
    for (int step = 0; step < 38 && startedAPage.size() < headings.size(); ++step) {
        const std::string html = PaddedProtocol(step * 2 * static_cast<int>(perLine));
        const Reading reading = Lost(html);
        ++prints;
        EXPECT_TRUE(reading.lost.empty()) << step * 2 << " lines down:\n" << reading.lost;
        for (const std::string& page : PageTexts(folder.path() / "protocol.pdf")) {
            for (const std::string& heading : headings) {
                if (page.starts_with(heading)) {
                    startedAPage.insert(heading);
                }
            }
        }
    }
    for (const std::string& heading : headings) {
        EXPECT_TRUE(startedAPage.contains(heading))
            << "never came to a page break in " << prints << " prints: " << heading;
    }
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
