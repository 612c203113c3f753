/*
 * Checks the HTML made for one signal's results: its title, its harmonic table and the empty text
 * for an index outside the programme. Exact fragments are counted in the whole document, so a
 * change of a cell's width or alignment changes the counts.
 */
#include "tesmar/protocol/result_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmar {
namespace {

// The search goes on one character after each match's start, so overlapping matches count too:
// "aa" is found twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(ResultTitle, NumbersSignalsFromOne) {
    EXPECT_EQ(ResultTitle(0), "Сигнал №1");
    EXPECT_EQ(ResultTitle(25), "Сигнал №26");
}

// Signal 1 puts level 0 on every order: one harmonic table of 39 rows.
TEST(ResultDocument, OneLevelGivesOneHarmonicTableOfAllOrders) {
    for (const auto& [kind, tolerance] : {std::pair{VerificationKind::Primary, "0.040"},
                                          std::pair{VerificationKind::Periodic, "0.050"}}) {
        // The record has no samples, yet all 39 rows must appear with 0.00 and the tolerance of
        // the given kind.
        const std::string html = ResultDocument(VerificationRecord{}, 1, kind);
        EXPECT_EQ(Occurrences(html, "Допускаемая абсолютной погрешность"), 1u);
        EXPECT_EQ(Occurrences(html, "относительной"), 0u);
        EXPECT_EQ(Occurrences(html, "<td width=\"9%\"><p align=\"center\">0.00</p></td>"), 39u);
        EXPECT_EQ(Occurrences(html, std::string("<td width=\"10%\"><p align=\"center\">") +
                                        tolerance + "</p></td>"),
                  39u);
        EXPECT_NE(html.find("Таблица 3 - Проверка"), std::string::npos);  // after frequency
        EXPECT_EQ(html.find("Таблица 4"), std::string::npos);
    }
}

// Valid indexes run from 0 to 25; -1 and 26 are the nearest ones outside.
TEST(ResultDocument, NothingForSignalsOutsideTheProgramme) {
    const VerificationRecord record;
    for (const VerificationKind kind : {VerificationKind::Primary, VerificationKind::Periodic}) {
        EXPECT_EQ(ResultDocument(record, -1, kind), "");
        EXPECT_EQ(ResultDocument(record, 26, kind), "");
    }
}

}  // namespace
}  // namespace tesmar
