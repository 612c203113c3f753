/*
 * Judges the results the operator enters or confirms by hand on the wizard's pages. Each check
 * reads its part of StepResults and returns a CheckOutcome; the climate, insulation and input
 * circuit checks also store their verdicts there. The two checks with typed measurements first
 * pass all their texts through ReadNumbers, and compare with the limits only when every text is a
 * number.
 */
#include "tesmar/checks/manual_checks.h"

#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "tesmar/checks/number_text.h"

namespace tesmar {

namespace {

constexpr const char* kEnterNumber = "Введите число.";
constexpr const char* kClimateOutOfRange =
    "Условия поверки не соответствуют установленным требованиям:\n"
    "температура - от 15 до 25 °С,\n"
    "отн. влажность воздуха - от 30 до 80 %.\n"
    "Поверка не может быть продолжена. ";
constexpr const char* kInsulationTooLow =
    "Сопротивление изоляции было менее 2 Мом, что не удовлетворяет установленным требованиям.\n"
    "Поверка не может быть продолжена.";
constexpr const char* kInputResistanceTooLow =
    "Сопротивление входных цепей было менее 500 кОм, что не соответствует установленным "
    "требованиям.\nПоверка не может быть продолжена.";
constexpr const char* kInputCapacitanceTooHigh =
    "Емкость входных цепей была более 200 пФ, что не соответствует установленным требованиям.\n"
    "Поверка не может быть продолжена.";
constexpr const char* kStrengthFailed =
    "Электрическая прочность изоляции не соответствует установленным требованиям.\n"
    "Поверка не может быть продолжена. ";

// The limits themselves pass: exactly 2 MOhm, 500 kOhm or 200 pF is accepted.
constexpr double kMinInsulationMOhm = 2;
constexpr double kMinInputResistanceKOhm = 500;
constexpr double kMaxInputCapacitancePF = 200;

CheckOutcome Pass() {
    return {};
}
CheckOutcome Fail(std::string message) {
    return {CheckResult::Failed, std::move(message)};
}

// Reads every text, in `checkOrder`; the first unreadable one keeps the operator on the page
// with the focus on its field.
std::optional<CheckOutcome> ReadNumbers(std::span<const std::string* const> texts,
                                        std::span<const int> checkOrder,
                                        std::vector<double>& values) {
    // Sized for every field up front, because checkOrder may fill the values out of sequence.
    values.assign(texts.size(), 0.0);
    for (const int field : checkOrder) {
        const auto value = TextToNumber(*texts[static_cast<std::size_t>(field)]);
        if (!value) {
            // The field number is at once the index of the text, of its value and of the control
            // to focus, so the order of the texts must match the page.
            return CheckOutcome{CheckResult::Unreadable, kEnterNumber, field};
        }
        values[static_cast<std::size_t>(field)] = *value;
    }
    return std::nullopt;
}

}  // namespace

void ChooseKind(VerificationRecord& record, int selectedIndex) {
    // Every index but 0 gives Periodic, including -1 for an empty selection.
    record.kind = selectedIndex == 0 ? VerificationKind::Primary : VerificationKind::Periodic;
}

CheckOutcome CheckClimate(StepResults& results) {
    // strtol gives 0 for a text without leading digits, which is below both lower limits, so an
    // empty selection ends as Failed and not as Unreadable.
    const long t = std::strtol(results.temperature.c_str(), nullptr, 10);
    const long h = std::strtol(results.humidity.c_str(), nullptr, 10);
    results.climateOk = t >= 15 && t <= 25 && h >= 30 && h <= 80;
    return results.climateOk ? Pass() : Fail(kClimateOutOfRange);
}

CheckOutcome CheckInspection(const StepResults& results) {
    return results.inspectionConfirmed ? Pass() : Fail({});
}

CheckOutcome CheckInsulation(StepResults& results) {
    const auto& r = results.insulationResistance;
    const std::array texts{&r[0], &r[1], &r[2], &r[3]};
    // К0-К1 is read first although it is the last row on the page.
    constexpr std::array kOrder{3, 0, 1, 2};
    std::vector<double> values;
    // Returning here leaves insulationOk as it was. If the first and the last text are both
    // unreadable, the focus goes to field 3, since that one is read first.
    if (auto stay = ReadNumbers(texts, kOrder, values)) {
        return *stay;
    }
    results.insulationOk = true;
    for (const double value : values) {
        // One low value is enough to fail: 5, 1.9, 5, 5 turns the verdict false at the second
        // value and it stays false.
        results.insulationOk = results.insulationOk && value >= kMinInsulationMOhm;
    }
    return results.insulationOk ? Pass() : Fail(kInsulationTooLow);
}

CheckOutcome CheckStrength(const StepResults& results) {
    return results.strengthPassed ? Pass() : Fail(kStrengthFailed);
}

CheckOutcome CheckInputCircuits(StepResults& results) {
    const auto& r = results.inputResistance;
    const auto& c = results.inputCapacitance;
    const std::array texts{&r[0], &r[1], &r[2], &c[0], &c[1], &c[2]};
    constexpr std::array kOrder{0, 1, 2, 3, 4, 5};
    std::vector<double> v;
    if (auto stay = ReadNumbers(texts, kOrder, v)) {
        return *stay;
    }
    // Both verdicts are stored before either return, so the results are complete even though one
    // message is shown. With 499 kOhm and 250 pF both turn false and the operator is told about
    // the resistance.
    results.inputResistanceOk = v[0] >= kMinInputResistanceKOhm &&
                                v[1] >= kMinInputResistanceKOhm && v[2] >= kMinInputResistanceKOhm;
    results.inputCapacitanceOk = v[3] <= kMaxInputCapacitancePF && v[4] <= kMaxInputCapacitancePF &&
                                 v[5] <= kMaxInputCapacitancePF;
    if (!results.inputResistanceOk) {
        return Fail(kInputResistanceTooLow);
    }
    if (!results.inputCapacitanceOk) {
        return Fail(kInputCapacitanceTooHigh);
    }
    return Pass();
}

}  // namespace tesmar
