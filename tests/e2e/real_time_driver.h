#pragma once

#include <thread>

#include "tesmar/recorder/procedure.h"

namespace tesmar::testing {

// Runs a procedure against a real peer (an emulator over a line) as the window's timer would,
// sleeping through the delays its steps ask for: the peer's busy periods run on real time.
inline Step RunInRealTime(Procedure& procedure) {
    Step step = procedure.Start();
    while (!step.Finished()) {
        std::this_thread::sleep_for(step.delay);
        step = procedure.Tick();
    }
    return step;
}

}  // namespace tesmar::testing
