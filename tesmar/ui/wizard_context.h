#pragma once

#include <functional>

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/profile.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/protocol/protocol_writer.h"

namespace tesmar {

// Everything of one verification run that the sheet and its pages work on. The program's
// start-up owns each part; the sheet and pages only refer to them.
struct WizardContext {
    VerificationRecord& record;
    StepResults& results;
    OperatorPrompts& prompts;
    Profile& profile;
    Clock& clock;
    // The server link to the recorder; none when the program has no server to talk through.
    ModbusServer* server;
    ProtocolEnvironment protocol;
    // The measurement pages' item states as the protocol sees them; the sheet provides them.
    const SignalStateSource* pageStates = nullptr;
    // Sets the signal lists of the measurement pages shown so far back to not tested, once
    // another recorder has been connected; the sheet provides it.
    std::function<void()> resetSignalLists = {};
    // Where Finish hands the verification once its protocol is written; none keeps no journal.
    JournalDelivery* journal = nullptr;
};

}  // namespace tesmar
