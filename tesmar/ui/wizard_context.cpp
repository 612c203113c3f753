#include "tesmar/ui/wizard_context.h"

#include <memory>

#include "tesmar/ui/adapters/work_thread.h"

namespace tesmar {

void WizardContext::WriteInterim() const {
    // One moment, taken here: the clock belongs to the window's thread.
    const LocalTime time = clock.Now();
    if (!work) {
        // A missing interim file loses nothing: the record keeps every result for the final one.
        WriteInterimProtocol(record, results, signalStates, protocol.baseFolder, time);
        return;
    }
    struct Copy {
        VerificationRecord record;
        StepResults steps;
        SignalStateTable states;
    };
    auto copy = std::make_shared<const Copy>(Copy{record, results, signalStates});
    work->Post(
        [copy, base = protocol.baseFolder, time] {
            WriteInterimProtocol(copy->record, copy->steps, copy->states, base, time);
        },
        {});
}

}  // namespace tesmar
