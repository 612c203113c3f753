/*
 * Pins what the manual check functions return for given inputs: a verdict, the message to show and
 * the field to return to. In these tables Pass comes with an empty message, Fail means a limit was
 * missed, and Stay means some field does not hold a number yet. Numeric inputs are passed as text,
 * with values on each limit and just beyond it. The tests share only the message constants, so
 * they can run in any order.
 */
#include "tesmar/pages/manual_checks.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

const std::string kEnterNumber = "Введите число.";
// Messages are compared whole, so the line breaks and the space that ends this text are part of
// the expectation; trimming it here or in the checked code breaks the climate test.
const std::string kClimate =
    "Условия поверки не соответствуют установленным требованиям:\nтемпература - от 15 до 25 "
    "°С,\nотн. влажность воздуха - от 30 до 80 %.\nПоверка не может быть продолжена. ";
const std::string kInsulation =
    "Сопротивление изоляции было менее 2 Мом, что не удовлетворяет установленным "
    "требованиям.\nПоверка не может быть продолжена.";
const std::string kResistance =
    "Сопротивление входных цепей было менее 500 кОм, что не соответствует установленным "
    "требованиям.\nПоверка не может быть продолжена.";
const std::string kCapacitance =
    "Емкость входных цепей была более 200 пФ, что не соответствует установленным "
    "требованиям.\nПоверка не может быть продолжена.";

TEST(IntroPage, PrimaryTightensTolerances) {
    EXPECT_DOUBLE_EQ(ToleranceMultiplier(kPrimaryVerification), 0.8);
    EXPECT_DOUBLE_EQ(ToleranceMultiplier(kPeriodicVerification), 1.0);
}

TEST(ClimateCheck, LimitsAreInclusive) {
    struct Case {
        const char* t;
        const char* h;
        bool passes;
    };
    // Each limit is tried from both sides: 15 and 25 degrees pass while 14 and 26 fail, and 30 and
    // 80 % pass while 29 and 81 fail. The last pair is out on both counts and still gives the one
    // common message.
    for (const auto& c : {Case{"20", "50", true}, Case{"15", "30", true}, Case{"25", "80", true},
                          Case{"14", "50", false}, Case{"26", "50", false}, Case{"20", "29", false},
                          Case{"20", "81", false}, Case{"0", "100", false}}) {
        const auto outcome = CheckClimate(c.t, c.h);
        EXPECT_EQ(outcome.verdict, c.passes ? NextVerdict::Pass : NextVerdict::Fail)
            << c.t << " " << c.h;
        EXPECT_EQ(outcome.message, c.passes ? "" : kClimate);
    }
}

TEST(InspectionAndStrength, RefusalFailsInspectionSilentlyAndStrengthWithMessage) {
    EXPECT_EQ(CheckInspection(true).verdict, NextVerdict::Pass);
    const auto refused = CheckInspection(false);
    EXPECT_EQ(refused.verdict, NextVerdict::Fail);
    EXPECT_EQ(refused.message, "");

    EXPECT_EQ(CheckStrength(true).verdict, NextVerdict::Pass);
    EXPECT_EQ(CheckStrength(false).message,
              "Электрическая прочность изоляции не соответствует установленным требованиям.\n"
              "Поверка не может быть продолжена. ");
}

TEST(InsulationCheck, NumbersCheckedFromTheLastRowFirstThenTheLimit) {
    struct Case {
        std::array<std::string, 4> texts;  // screen order: земля-К0, земля-К1, земля-К2, К0-К1
        NextVerdict verdict;
        std::string message;
        // Index into texts of the field to correct, or -1 when the verdict is Pass or Fail.
        int focus;
    };
    // The second row leaves fields 0, 1 and 3 empty and expects 3, so the last field is looked at
    // before the others; the third row expects 0 although field 1 holds no number either. The
    // limit itself passes: 2 is accepted, 1.99 is not.
    const Case cases[] = {
        {{"2", "2", "2", "2"}, NextVerdict::Pass, "", -1},
        {{"", "", "2", ""}, NextVerdict::Stay, kEnterNumber, 3},
        {{"", "x", "2", "5"}, NextVerdict::Stay, kEnterNumber, 0},
        {{"5", "5", "0x", "5"}, NextVerdict::Stay, kEnterNumber, 2},
        {{"5", "1", "5", "5"}, NextVerdict::Fail, kInsulation, -1},
        {{"5", "5", "5", "0"}, NextVerdict::Fail, kInsulation, -1},
        {{"1.99", "5", "5", "5"}, NextVerdict::Fail, kInsulation, -1},
    };
    for (const auto& c : cases) {
        const auto outcome = CheckInsulation(c.texts);
        EXPECT_EQ(outcome.verdict, c.verdict) << c.texts[0] << "|" << c.texts[3];
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.focusField, c.focus);
    }
}

TEST(InputCircuitCheck, ResistancesBeforeCapacitancesAndResistanceMessageFirst) {
    struct Case {
        std::array<std::string, 3> r;
        std::array<std::string, 3> c;
        NextVerdict verdict;
        std::string message;
        // Counts through both groups: 0 to 2 are the resistances, 3 to 5 the capacitances. An
        // empty first capacitance therefore gives 3.
        int focus;
        bool resistanceOk;
        bool capacitanceOk;
    };
    // In the second row 499 and 201 both miss their limits: only the resistance message is
    // expected, yet both flags are false. The last row shows the flags are judged separately, as
    // zero capacitance stays within its upper limit while zero resistance fails.
    const Case cases[] = {
        {{"500", "500", "500"}, {"200", "200", "200"}, NextVerdict::Pass, "", -1, true, true},
        {{"499", "500", "500"},
         {"200", "201", "200"},
         NextVerdict::Fail,
         kResistance,
         -1,
         false,
         false},
        {{"500", "500", "500"},
         {"200", "200", "201"},
         NextVerdict::Fail,
         kCapacitance,
         -1,
         true,
         false},
        {{"500", "500", "500"},
         {"", "200", "200"},
         NextVerdict::Stay,
         kEnterNumber,
         3,
         false,
         false},
        {{"500", "", "500"}, {"", "", ""}, NextVerdict::Stay, kEnterNumber, 1, false, false},
        {{"0", "500", "500"}, {"0", "0", "0"}, NextVerdict::Fail, kResistance, -1, false, true},
    };
    for (const auto& c : cases) {
        const auto result = CheckInputCircuits(c.r, c.c);
        SCOPED_TRACE(c.r[0] + "|" + c.r[1] + "|" + c.c[0] + "|" + c.c[2]);
        EXPECT_EQ(result.outcome.verdict, c.verdict);
        EXPECT_EQ(result.outcome.message, c.message);
        EXPECT_EQ(result.outcome.focusField, c.focus);
        // The flags matter only once every field is a number; in the Stay rows their values are
        // mere fillers and are not compared.
        if (c.verdict != NextVerdict::Stay) {
            EXPECT_EQ(result.resistanceOk, c.resistanceOk);
            EXPECT_EQ(result.capacitanceOk, c.capacitanceOk);
        }
    }
}

}  // namespace
}  // namespace tesmar
