// The calibrator instructions are what the operator sets the calibrator from; they must agree
// with the nominal values the recorder's readings are judged against.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {
namespace {

// Compiled in as a macro, so the tests read the description files from disk and not through the
// program's resources.
const std::filesystem::path kDir = SIGNAL_DESCRIPTIONS_DIR;

// Signal 0 is read from signal_300.html. A file that cannot be opened gives an empty string, so
// the searches of the caller fail and name the signal.
std::string Description(int signal) {
    // Binary mode keeps the line ends as stored. The searches below contain bare newlines, so a
    // file saved with CRLF would not match them.
    std::ifstream in(kDir / ("signal_" + std::to_string(DescriptionId(signal)) + ".html"),
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "<symbol with subscript> = " in a cell, e.g. the value of U_B.
double ValueAfter(const std::string& html, const std::string& symbolAndSub) {
    // The label ends with the space after the equals sign because from_chars does not skip white
    // space. It also stops at the first character that is not part of a number, so a unit may
    // follow.
    const std::string label = symbolAndSub + "</i></b> = ";
    const std::size_t at = html.find(label);
    double value = NAN;
    // The test for npos must come first, as the start of the number is computed from at.
    if (at == std::string::npos ||
        std::from_chars(html.data() + at + label.size(), html.data() + html.size(), value).ec !=
            std::errc()) {
        // ADD_FAILURE lets the test go on. The NaN returned next equals nothing, so the comparison
        // in the caller fails too.
        ADD_FAILURE() << "no value for " << symbolAndSub;
        return NAN;
    }
    return value;
}

std::string Sub(const std::string& base, const std::string& sub) {
    return base + "<sub>" + sub + "</sub>";
}

TEST(SignalDescriptions, AllExistAsUtf8HtmlAndAreListedInTheResourceFile) {
    std::ifstream qrcFile(kDir / "signals.qrc");
    std::ostringstream qrc;
    qrc << qrcFile.rdbuf();
    // The prefix has to match the one in DescriptionResource, which gives paths such as
    // :/signals/signal_317.html.
    EXPECT_NE(qrc.str().find(R"(<qresource prefix="/signals">)"), std::string::npos);
    for (int s = 0; s < kSignalCount; ++s) {
        const std::string html = Description(s);
        EXPECT_NE(html.find("charset=utf-8"), std::string::npos) << "signal " << s;
        EXPECT_NE(html.find("</html>"), std::string::npos) << "signal " << s;
        const std::string name = "signal_" + std::to_string(DescriptionId(s)) + ".html";
        EXPECT_NE(qrc.str().find("<file>" + name + "</file>"), std::string::npos) << name;
    }
}

TEST(SignalDescriptions, TellTheCalibratorSettingsOfTheProgramme) {
    // The Cyrillic letter looks like the Latin one but has other UTF-8 bytes; typing a Latin A
    // here would make each lookup for the first phase fail.
    const char* phases[] = {"А", "B", "C"};  // Cyrillic А, as the bench's documents write it
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        const std::string html = Description(s);
        const CalibratorSetting& setting = kCalibratorSettings[s];
        // The two labels cannot be mistaken for each other: for a voltage the U stands before the
        // subscript, for an angle it is inside it.
        for (int p = 0; p < kPhaseCount; ++p) {
            EXPECT_DOUBLE_EQ(ValueAfter(html, Sub("U", phases[p])), setting.voltage[p])
                << "signal " << s << " phase " << p;
            EXPECT_DOUBLE_EQ(ValueAfter(html, Sub("&#966;", std::string("U") + phases[p])),
                             setting.angle[p])
                << "signal " << s << " phase " << p;
        }
        // Voltages were compared with the calibrator table, since for Triangle signals it holds
        // phase voltages and the nominal table line voltages. Frequency and unbalance factors are
        // compared with the nominal table.
        const VoltageSignal& nominal = kVoltageSignals[s];
        EXPECT_DOUBLE_EQ(ValueAfter(html, "&#402;"), nominal.frequency) << "signal " << s;
        EXPECT_DOUBLE_EQ(ValueAfter(html, Sub("K", "0U")), nominal.k0u) << "signal " << s;
        EXPECT_DOUBLE_EQ(ValueAfter(html, Sub("K", "2U")), nominal.k2u) << "signal " << s;
        EXPECT_NE(html.find(R"(<table border="1" width="100%" cellspacing="0" cellpadding="0">)"),
                  std::string::npos)
            << "signal " << s;
    }
}

TEST(SignalDescriptions, HarmonicLinesNameTheOrdersOfThePattern) {
    const std::string nb = "&nbsp;";
    const std::string factors = Sub("<b><i>K", "U(n)A") + "</i></b>, " + Sub("<b><i>K", "U(n)B") +
                                "</i></b>, " + Sub("<b><i>K", "U(n)C") + "</i></b> = ";
    // Reads "where n = 2 ... 40", for a pattern with one factor at all orders.
    const std::string all = "где n" + nb + "= 2 ... 40";
    // Reads "for the other n" and closes the second line of a pattern with two factors.
    const std::string others = "для остальных n";
    struct Case {
        int signal;
        std::vector<std::string> lines;
    };
    // Factors are matched as text, so 0.0 for signal 1 and 0 for signal 7 are not interchangeable
    // although the number is the same.
    const Case cases[] = {
        {0,
         {factors + "0.0 где n" + nb + "= 3," + nb + "6," + nb + "9," + nb + "12," + nb + "15," +
              nb + "18," + nb + "21," + nb + "24," + nb + "27," + nb + "30," + nb + "33," + nb +
              "36," + nb + "39",
          factors + "0.05 " + others}},
        {1, {factors + "0.0 " + all}},
        {6, {factors + "0.95 " + all}},
        {7, {factors + "0 " + all}},
        {8, {factors + "1 " + all}},
        {9, {factors + "0 где n" + nb + "= 10," + nb + "20," + nb + "30", factors + "5 " + others}},
        {11,
         {factors + "10 где n" + nb + "= 2," + nb + "10," + nb + "15," + nb + "20," + nb + "25," +
              nb + "30," + nb + "35," + nb + "38," + nb + "40",
          factors + "0 " + others}},
        {12, {factors + "20 где n" + nb + "= 30," + nb + "40", factors + "0 " + others}},
        {14, {factors + "30 где n" + nb + "= 27", factors + "0 " + others}},
        {17, {factors + "0 " + all}},
    };
    for (const Case& c : cases) {
        const std::string html = Description(c.signal);
        for (const std::string& line : c.lines) {
            // The newline ties the match to the end of the line; without it a list with one more
            // order at its end would still be accepted.
            EXPECT_NE(html.find(line + "\n"), std::string::npos)
                << "signal " << c.signal << " lacks line: " << line;
        }
    }
}

TEST(SignalDescriptions, EventSignalsGiveKindLevelAndDurationInSeconds) {
    struct Case {
        int signal;
        std::string kind;
        // Label cell and value cell are searched as one string, so the value must stand in the
        // right row. The closing bracket after a factor keeps 1.3 from matching a longer number
        // such as 1.31.
        std::string levelRow;
        std::string duration;
    };
    // The kinds read "dip" and "overvoltage", the level labels "depth" and "factor". Durations are
    // in seconds here and in milliseconds in kEventSignals: 59.96 stands for 59960. The longer
    // ones use a non-breaking space, which has to be matched as written.
    const Case cases[] = {
        {18, "Провал", "Глубина</td>\n<td width=\"50%\">100%", "0.01 с"},
        {19, "Провал", "Глубина</td>\n<td width=\"50%\">80%", "0.1 с"},
        {20, "Провал", "Глубина</td>\n<td width=\"50%\">60%", "1 с"},
        {21, "Провал", "Глубина</td>\n<td width=\"50%\">30%", "20&nbsp;с"},
        {22, "Провал", "Глубина</td>\n<td width=\"50%\">11%", "59.96&nbsp;с"},
        {23, "Перенапряжение", "Коэффициент</td>\n<td width=\"50%\">1.3<", "0.04 с"},
        {24, "Перенапряжение", "Коэффициент</td>\n<td width=\"50%\">1.2<", "20&nbsp;с"},
        {25, "Перенапряжение", "Коэффициент</td>\n<td width=\"50%\">1.11<", "59.96&nbsp;с"},
    };
    for (const Case& c : cases) {
        const std::string html = Description(c.signal);
        EXPECT_NE(html.find("Вид</td>\n<td width=\"50%\">" + c.kind + "<"), std::string::npos)
            << "signal " << c.signal;
        EXPECT_NE(html.find(c.levelRow), std::string::npos) << "signal " << c.signal;
        EXPECT_NE(html.find("Длительность</td>\n<td width=\"50%\">" + c.duration + "<"),
                  std::string::npos)
            << "signal " << c.signal;
        EXPECT_NE(html.find(R"(<table border="0" width="100%">)"), std::string::npos);
    }
}

}  // namespace
}  // namespace tesmar
