#include "tesmar/ui/wizard_page.h"

#include <algorithm>

#include "tesmar/ui/adapters/procedure_runner.h"

namespace tesmar {

bool WizardPage::ExchangeRunning() const {
    return std::ranges::any_of(runners_, [](const ProcedureRunner* r) { return r->Running(); });
}

void WizardPage::CancelExchange() {
    for (ProcedureRunner* runner : runners_) {
        runner->Cancel();
    }
}

void WizardPage::TrackExchanges(ProcedureRunner& runner) {
    runners_.push_back(&runner);
    connect(&runner, &ProcedureRunner::started, this, &WizardPage::exchangeChanged);
    connect(&runner, &ProcedureRunner::finished, this, &WizardPage::exchangeChanged);
}

}  // namespace tesmar
