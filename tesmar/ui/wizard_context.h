#pragma once

#include "tesmar/clock/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/profile.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

class WorkThread;

// Everything of one verification run that the sheet and its pages work on. The program's
// start-up owns each part; the sheet and pages only refer to them.
struct WizardContext {
    VerificationRecord& record;
    SignalStateTable& signalStates;
    StepResults& results;
    OperatorPrompts& prompts;
    Profile& profile;
    Clock& clock;
    // The session with the recorder; none when the program has no server to talk through.
    RecorderSession* recorder;
    ProtocolEnvironment protocol;
    // Keeps the verification on disk as it goes on; none in simulator mode.
    ProgressKeeper* progress = nullptr;

    // A page changed the record, the test states or the entries: saved (away from the window
    // when the keeper has a lane).
    void KeepProgress() const {
        if (progress) {
            progress->Save();
        }
    }
    // A run gave a result: the interim protocol of this moment, written from a copy on the work
    // thread, after every save handed there before it (in place without one).
    void WriteInterim() const;
    // Where Finish hands the verification once its protocol is written; none keeps no journal.
    JournalDelivery* journal = nullptr;
    // Where slow work (Finish's files, the journal) runs away from the window; none: in place.
    WorkThread* work = nullptr;
};

}  // namespace tesmar
