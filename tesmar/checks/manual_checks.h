#pragma once

#include <string>

#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// What a manual check found: the values passed, failed (the verification cannot go on), or a
// text is no number and the operator is to correct it. The wizard decides where that leads.
enum class CheckResult { Passed, Failed, Unreadable };

// A manual check's result with the message that tells the operator why.
struct CheckOutcome {
    CheckResult result = CheckResult::Passed;
    std::string message;  // shown in a plain message box; empty: nothing is shown
    int focusField = -1;  // when unreadable: the field to correct, by its position on the page
};

// Intro page: list index 0 primary, 1 periodic. Sets the record's kind; every verdict on the
// record takes its tolerance multiplier from it.
void ChooseKind(VerificationRecord& record, int selectedIndex);

// Climate page: the selected temperature (°C) and humidity (%) texts; limits inclusive.
CheckOutcome CheckClimate(StepResults& results);

// Inspection page: a refusal fails silently.
CheckOutcome CheckInspection(const StepResults& results);

// Insulation page. Focus fields in screen order: "земля"-К0, "земля"-К1, "земля"-К2, К0-К1.
CheckOutcome CheckInsulation(StepResults& results);

// Electrical strength page.
CheckOutcome CheckStrength(const StepResults& results);

// Input circuit page. Focus fields: resistances 0-2, then capacitances 3-5, top to bottom.
CheckOutcome CheckInputCircuits(StepResults& results);

}  // namespace tesmar
