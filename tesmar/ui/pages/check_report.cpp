#include "tesmar/ui/pages/check_report.h"

#include <QWidget>

namespace tesmar {

NextVerdict Report(const CheckOutcome& outcome, OperatorPrompts& prompts,
                   std::span<QWidget* const> fields) {
    if (!outcome.message.empty()) {
        prompts.Message(outcome.message, MessageIcon::None);
    }
    const auto field = static_cast<std::size_t>(outcome.focusField);
    if (outcome.verdict == NextVerdict::Stay && field < fields.size()) {
        fields[field]->setFocus();
    }
    return outcome.verdict;
}

}  // namespace tesmar
