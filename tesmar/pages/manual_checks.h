#pragma once

#include <array>
#include <string>

#include "tesmar/core/wizard_navigation.h"

namespace tesmar {

// How a manual check page's Next ended: go on, stay (with the field to correct), or fail with
// the message that tells the operator why the verification cannot go on.
struct CheckOutcome {
    NextVerdict verdict = NextVerdict::Pass;
    std::string message;  // shown in a plain message box; empty: nothing is shown
    int focusField = -1;  // on Stay: the field to correct, by its position on the page
};

// Tolerances of a primary verification are 80 % of the periodic ones.
double ToleranceMultiplier(int kindOfVerification);

// Climate page: the selected temperature (°C) and humidity (%) texts; limits inclusive.
CheckOutcome CheckClimate(const std::string& temperature, const std::string& humidity);

// Inspection page: whether "Да, я  подтверждаю это" is checked. A refusal fails silently.
CheckOutcome CheckInspection(bool confirmed);

// Insulation page, fields in screen order: "земля"-К0, "земля"-К1, "земля"-К2, К0-К1 (MOhm).
CheckOutcome CheckInsulation(const std::array<std::string, 4>& resistances);

// Electrical strength page: whether "Прибор выдержал испытания" is checked.
CheckOutcome CheckStrength(bool withstood);

// Input circuit page, rows К0-К1, К2-К3, К4-К5. Focus fields: resistances 0-2, capacitances 3-5.
struct InputCircuitOutcome {
    CheckOutcome outcome;
    bool resistanceOk = false;
    bool capacitanceOk = false;
};
InputCircuitOutcome CheckInputCircuits(const std::array<std::string, 3>& resistances,
                                       const std::array<std::string, 3>& capacitances);

}  // namespace tesmar
