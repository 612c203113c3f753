#pragma once

#include <span>

#include "tesmar/checks/manual_checks.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/wizard_navigation.h"

class QWidget;

namespace tesmar {

// Tells the operator how a manual check ended: its message in a plain box, and for a text that
// is no number the focus on the field to correct (`fields` in the page's field order). The
// wizard goes on after a pass, to the instruments page after a failure, and stays otherwise.
NextVerdict Report(const CheckOutcome& outcome, OperatorPrompts& prompts,
                   std::span<QWidget* const> fields = {});

}  // namespace tesmar
