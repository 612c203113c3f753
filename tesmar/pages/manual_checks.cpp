/*
 * Judges what the operator enters on the manual check pages and turns it into a CheckOutcome.
 * Number fields go through FirstNonNumber first, and limits are compared only once every field has
 * been read. An unreadable number keeps the operator on the page, while a value outside its limits
 * fails the verification. The functions keep no state between calls.
 */
#include "tesmar/pages/manual_checks.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "tesmar/pages/number_text.h"

namespace tesmar {

namespace {

constexpr const char* kEnterNumber = "Введите число.";  // 164
constexpr const char* kClimateOutOfRange =              // 162
    "Условия поверки не соответствуют установленным требованиям:\n"
    "температура - от 15 до 25 °С,\n"
    "отн. влажность воздуха - от 30 до 80 %.\n"
    "Поверка не может быть продолжена. ";
constexpr const char* kInsulationTooLow =  // 163
    "Сопротивление изоляции было менее 2 Мом, что не удовлетворяет установленным требованиям.\n"
    "Поверка не может быть продолжена.";
constexpr const char* kInputResistanceTooLow =  // 165
    "Сопротивление входных цепей было менее 500 кОм, что не соответствует установленным "
    "требованиям.\nПоверка не может быть продолжена.";
constexpr const char* kInputCapacitanceTooHigh =  // 166
    "Емкость входных цепей была более 200 пФ, что не соответствует установленным требованиям.\n"
    "Поверка не может быть продолжена.";
constexpr const char* kStrengthFailed =  // 167
    "Электрическая прочность изоляции не соответствует установленным требованиям.\n"
    "Поверка не может быть продолжена. ";

constexpr double kMinInsulationMOhm = 2;
constexpr double kMinInputResistanceKOhm = 500;
constexpr double kMaxInputCapacitancePF = 200;

CheckOutcome Pass() {
    return {};
}
CheckOutcome Fail(std::string message) {
    return {NextVerdict::Fail, std::move(message)};
}

// Reads `texts` in the order given by `checkOrder`; the first unreadable one keeps the operator
// on the page with the focus on it.
std::optional<CheckOutcome> FirstNonNumber(const std::vector<const std::string*>& texts,
                                           const std::vector<int>& checkOrder,
                                           std::vector<double>& values) {
    // Sized up front because checkOrder may visit the fields out of sequence; each number is
    // stored at its field's own index, not at its turn in the order.
    values.assign(texts.size(), 0.0);
    for (const int field : checkOrder) {
        const auto value = TextToNumber(*texts[static_cast<std::size_t>(field)]);
        if (!value) {
            return CheckOutcome{NextVerdict::Stay, kEnterNumber, field};
        }
        values[static_cast<std::size_t>(field)] = *value;
    }
    return std::nullopt;
}

}  // namespace

double ToleranceMultiplier(int kindOfVerification) {
    // A tolerance of 0.5 becomes 0.4 for a primary verification; every other kind leaves it
    // unscaled.
    return kindOfVerification == kPrimaryVerification ? 0.8 : 1.0;
}

CheckOutcome CheckClimate(const std::string& temperature, const std::string& humidity) {
    // strtol reads the leading integer and ignores what follows. Text without one gives 0, which
    // lies outside both ranges, so an empty selection fails the check instead of returning Stay.
    const long t = std::strtol(temperature.c_str(), nullptr, 10);
    const long h = std::strtol(humidity.c_str(), nullptr, 10);
    if (t < 15 || t > 25 || h < 30 || h > 80) {
        return Fail(kClimateOutOfRange);
    }
    return Pass();
}

CheckOutcome CheckInspection(bool confirmed) {
    // The empty message is what makes the refusal silent.
    return confirmed ? Pass() : Fail({});
}

CheckOutcome CheckInsulation(const std::array<std::string, 4>& resistances) {
    std::vector<double> values;
    // К0-К1 is read first although it is the last row on the page.
    if (auto stay =
            FirstNonNumber({&resistances[0], &resistances[1], &resistances[2], &resistances[3]},
                           {3, 0, 1, 2}, values)) {
        return *stay;
    }
    for (const double value : values) {
        // The limit itself passes: 2 is accepted, 1.9 is not. One low resistance is enough to fail
        // the whole check.
        if (value < kMinInsulationMOhm) {
            return Fail(kInsulationTooLow);
        }
    }
    return Pass();
}

CheckOutcome CheckStrength(bool withstood) {
    return withstood ? Pass() : Fail(kStrengthFailed);
}

InputCircuitOutcome CheckInputCircuits(const std::array<std::string, 3>& resistances,
                                       const std::array<std::string, 3>& capacitances) {
    std::vector<double> values;
    if (auto stay = FirstNonNumber({&resistances[0], &resistances[1], &resistances[2],
                                    &capacitances[0], &capacitances[1], &capacitances[2]},
                                   {0, 1, 2, 3, 4, 5}, values)) {
        // Only the outcome is filled in here, so both flags stay false when a field could not be
        // read.
        return {*stay};
    }
    InputCircuitOutcome result;
    // Indices 0-2 are the resistances and 3-5 the capacitances, following the order of the list
    // above. Both limits are inclusive: 500 kOhm and 200 pF still pass.
    result.resistanceOk = values[0] >= kMinInputResistanceKOhm &&
                          values[1] >= kMinInputResistanceKOhm &&
                          values[2] >= kMinInputResistanceKOhm;
    result.capacitanceOk = values[3] <= kMaxInputCapacitancePF &&
                           values[4] <= kMaxInputCapacitancePF &&
                           values[5] <= kMaxInputCapacitancePF;
    // When both quantities fail, only the resistance message is shown, but the two flags still
    // record each result separately. When neither fails, the outcome keeps its default, Pass.
    if (!result.resistanceOk) {
        result.outcome = Fail(kInputResistanceTooLow);
    } else if (!result.capacitanceOk) {
        result.outcome = Fail(kInputCapacitanceTooHigh);
    }
    return result;
}

}  // namespace tesmar
