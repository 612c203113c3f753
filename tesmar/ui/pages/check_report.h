#pragma once

#include <span>

#include "tesmar/checks/manual_checks.h"
#include "tesmar/core/operator_prompts.h"

class QWidget;

namespace tesmar {

// Tells the operator how a manual check ended: its message in a plain box, and on a refusal
// the focus on the field to correct (`fields` in the page's field order).
NextVerdict Report(const CheckOutcome& outcome, OperatorPrompts& prompts,
                   std::span<QWidget* const> fields = {});

}  // namespace tesmar
