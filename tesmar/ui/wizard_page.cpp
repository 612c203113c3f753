/*
 * Answers for all procedure runners of a page at once: TrackExchanges registers them, and the
 * other methods query or steer the whole list. While only a quiet runner is active,
 * ExchangeRunning() is true but ControlsHeld() is false.
 */
#include "tesmar/ui/wizard_page.h"

#include <algorithm>

#include "tesmar/ui/adapters/procedure_runner.h"

namespace tesmar {

bool WizardPage::ExchangeRunning() const {
    return std::ranges::any_of(runners_, [](const Tracked& t) { return t.runner->Running(); });
}

bool WizardPage::ControlsHeld() const {
    return std::ranges::any_of(runners_,
                               [](const Tracked& t) { return !t.quiet && t.runner->Running(); });
}

void WizardPage::CancelExchange() {
    for (const Tracked& tracked : runners_) {
        tracked.runner->Cancel();
    }
}

void WizardPage::HoldPrompts(bool hold) {
    for (const Tracked& tracked : runners_) {
        tracked.runner->HoldPrompts(hold);
    }
}

void WizardPage::SetControlsEnabled(bool enabled) {
    // Direct children suffice, since Qt passes the disabled state down to their own children.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            child->setEnabled(enabled);
        }
    }
}

void WizardPage::TrackExchanges(ProcedureRunner& runner, bool quiet) {
    // Only the address is kept, so the runner must outlive its use here.
    runners_.push_back({&runner, quiet});
    connect(&runner, &ProcedureRunner::started, this, &WizardPage::exchangeChanged);
    connect(&runner, &ProcedureRunner::finished, this, &WizardPage::exchangeChanged);
}

}  // namespace tesmar
