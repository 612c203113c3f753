#pragma once

#include <thread>

#include "tesmar/recorder/procedure.h"
#include "tests/support/procedure_driver.h"

namespace tesmar::testing {

// Runs a procedure against a real peer (an emulator over a line, answered at once on this
// thread) as the window's timer would, sleeping through the delays its steps ask for: the peer's
// busy periods run on real time.
inline Step RunInRealTime(Procedure& procedure) {
    Step step = ProcedureDriver::Answer(procedure, procedure.Start());
    while (!step.Finished()) {
        std::this_thread::sleep_for(step.delay);
        step = ProcedureDriver::Answer(procedure, procedure.Tick());
    }
    return step;
}

}  // namespace tesmar::testing
