/*
 * Shows a check's message, if it has one, and turns the result into the wizard's next move.
 */
#include "tesmar/ui/pages/check_report.h"

#include <QWidget>

namespace tesmar {

NextVerdict Report(const CheckOutcome& outcome, OperatorPrompts& prompts,
                   std::span<QWidget* const> fields) {
    if (!outcome.message.empty()) {
        prompts.Message(outcome.message, MessageIcon::None);
    }
    const auto field = static_cast<std::size_t>(outcome.focusField);
    switch (outcome.result) {
        case CheckResult::Passed:
            return NextVerdict::Pass;
        case CheckResult::Failed:
            return NextVerdict::Fail;
        case CheckResult::Unreadable:
            break;
    }
    // With the default empty span no index passes, and a negative focusField, converted to
    // unsigned, is too large for the span.
    if (field < fields.size()) {
        fields[field]->setFocus();
    }
    return NextVerdict::Stay;
}

}  // namespace tesmar
