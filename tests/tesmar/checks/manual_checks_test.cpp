/*
 * Checks the steps whose results the operator types or confirms by hand. Each check reads its
 * fields from StepResults, writes its verdict flag back there, and returns a result, a message and
 * the field to focus. Unreadable input is kept apart from a value out of limits: the first asks
 * for a number and points at a field, the second ends the verification with its own message. The
 * cases sit on and just beyond each limit.
 */
#include "tesmar/checks/manual_checks.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

const std::string kEnterNumber = "Введите число.";
// The texts are compared whole, so line breaks and the closing space count. This one ends in a
// space, while the insulation text does not.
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

TEST(IntroPage, KindChoiceSetsTheKindWhoseToleranceMultiplierTheVerdictUses) {
    VerificationRecord record;
    ChooseKind(record, 1);
    EXPECT_EQ(record.kind, VerificationKind::Periodic);
    EXPECT_DOUBLE_EQ(ToleranceMultiplierFor(record.kind), 1.0);
    ChooseKind(record, 0);
    EXPECT_EQ(record.kind, VerificationKind::Primary);
    EXPECT_DOUBLE_EQ(ToleranceMultiplierFor(record.kind), 0.8);
}

TEST(ClimateCheck, LimitsAreInclusive) {
    struct Case {
        const char* t;
        const char* h;
        bool passes;
    };
    for (const auto& c : {Case{"20", "50", true}, Case{"15", "30", true}, Case{"25", "80", true},
                          Case{"14", "50", false}, Case{"26", "50", false}, Case{"20", "29", false},
                          Case{"20", "81", false}, Case{"0", "100", false}}) {
        StepResults results;
        results.temperature = c.t;
        results.humidity = c.h;
        // Starts the flag at the opposite of the expected value, so the check has to write it in
        // both directions; a flag left alone would fail the test.
        results.climateOk = !c.passes;
        const auto outcome = CheckClimate(results);
        EXPECT_EQ(outcome.result, c.passes ? CheckResult::Passed : CheckResult::Failed)
            << c.t << " " << c.h;
        EXPECT_EQ(outcome.message, c.passes ? "" : kClimate);
        EXPECT_EQ(results.climateOk, c.passes);
    }
}

// Both checks fail until the operator confirms. A refused inspection has no message, whereas
// strength explains itself.
TEST(InspectionAndStrength, RefusalFailsInspectionSilentlyAndStrengthWithMessage) {
    StepResults results;
    const auto refused = CheckInspection(results);
    EXPECT_EQ(refused.result, CheckResult::Failed);
    EXPECT_EQ(refused.message, "");
    results.inspectionConfirmed = true;
    EXPECT_EQ(CheckInspection(results).result, CheckResult::Passed);

    EXPECT_EQ(CheckStrength(results).message,
              "Электрическая прочность изоляции не соответствует установленным требованиям.\n"
              "Поверка не может быть продолжена. ");
    results.strengthPassed = true;
    EXPECT_EQ(CheckStrength(results).result, CheckResult::Passed);
}

// Field 3 is examined before field 0, and field 0 before field 1: with fields 0, 1 and 3 empty the
// focus is 3, and with "" and "x" in fields 0 and 1 it is 0. A focus of -1 means that no field is
// at fault. "0x" is refused although it begins with a digit, and 1.99 fails against the limit of 2
// without being rounded up.
TEST(InsulationCheck, NumbersCheckedFromTheLastRowFirstThenTheLimit) {
    struct Case {
        std::array<std::string, 4> texts;  // screen order: земля-К0, земля-К1, земля-К2, К0-К1
        CheckResult verdict;
        std::string message;
        int focus;
    };
    const Case cases[] = {
        {{"2", "2", "2", "2"}, CheckResult::Passed, "", -1},
        {{"", "", "2", ""}, CheckResult::Unreadable, kEnterNumber, 3},
        {{"", "x", "2", "5"}, CheckResult::Unreadable, kEnterNumber, 0},
        {{"5", "5", "0x", "5"}, CheckResult::Unreadable, kEnterNumber, 2},
        {{"5", "1", "5", "5"}, CheckResult::Failed, kInsulation, -1},
        {{"5", "5", "5", "0"}, CheckResult::Failed, kInsulation, -1},
        {{"1.99", "5", "5", "5"}, CheckResult::Failed, kInsulation, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts[0] + "|" + c.texts[1] + "|" + c.texts[2] + "|" + c.texts[3]);
        StepResults results;
        results.insulationResistance = c.texts;
        results.insulationOk = c.verdict == CheckResult::Unreadable;  // a refusal leaves the flag
        const auto outcome = CheckInsulation(results);
        EXPECT_EQ(outcome.result, c.verdict);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.focusField, c.focus);
        // An unreadable case starts with the flag true and must find it unchanged, while a passing
        // case starts with false and must see it raised.
        EXPECT_EQ(results.insulationOk, c.verdict != CheckResult::Failed);
        EXPECT_EQ(results.insulationResistance, c.texts) << "texts stay as typed";
    }
}

// Focus numbers run through both groups: 0 to 2 are resistances, 3 to 5 capacitances. An empty
// first capacitance therefore gives 3, and an empty second resistance gives 1 even when every
// capacitance is empty too.
TEST(InputCircuitCheck, ResistancesBeforeCapacitancesAndResistanceMessageFirst) {
    struct Case {
        std::array<std::string, 3> r;
        std::array<std::string, 3> c;
        CheckResult verdict;
        std::string message;
        int focus;
        bool resistanceOk;
        bool capacitanceOk;
    };
    // With 499 and 201 both limits are broken: only the resistance message is returned, but both
    // flags are false. In the last case a capacitance of 0 passes, because that limit is an upper
    // one, while a resistance of 0 fails its lower limit.
    const Case cases[] = {
        {{"500", "500", "500"}, {"200", "200", "200"}, CheckResult::Passed, "", -1, true, true},
        {{"499", "500", "500"},
         {"200", "201", "200"},
         CheckResult::Failed,
         kResistance,
         -1,
         false,
         false},
        {{"500", "500", "500"},
         {"200", "200", "201"},
         CheckResult::Failed,
         kCapacitance,
         -1,
         true,
         false},
        {{"500", "500", "500"},
         {"", "200", "200"},
         CheckResult::Unreadable,
         kEnterNumber,
         3,
         false,
         false},
        {{"500", "", "500"}, {"", "", ""}, CheckResult::Unreadable, kEnterNumber, 1, false, false},
        {{"0", "500", "500"}, {"0", "0", "0"}, CheckResult::Failed, kResistance, -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r[0] + "|" + c.r[1] + "|" + c.c[0] + "|" + c.c[2]);
        StepResults results;
        results.inputResistance = c.r;
        results.inputCapacitance = c.c;
        const auto outcome = CheckInputCircuits(results);
        EXPECT_EQ(outcome.result, c.verdict);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.focusField, c.focus);
        // In the unreadable cases both flags stay false, even where all three resistances are a
        // good 500, so no verdict is recorded until every field holds a number.
        EXPECT_EQ(results.inputResistanceOk, c.resistanceOk);
        EXPECT_EQ(results.inputCapacitanceOk, c.capacitanceOk);
    }
}

}  // namespace
}  // namespace tesmar
