#pragma once

#include <chrono>

#include "tesmar/recorder/procedure.h"
#include "tests/support/fake_seams.h"

namespace tesmar::testing {

// Runs a procedure as the window's timer would, moving the fake clock by each delay asked for
// and by the time each tick's exchange with the recorder takes (`replyTime`, as on a slow line
// whose polls time out). Stops after `stepLimit` steps so that a procedure that never ends fails
// its test instead of hanging it.
struct ProcedureDriver {
    FakeClock& clock;
    int stepLimit = 100'000;
    std::chrono::milliseconds replyTime{0};
    int ticks = 0;

    Step Run(Procedure& procedure) {
        Step step = procedure.Start();
        while (!step.Finished() && ticks < stepLimit) {
            step = TickAfter(procedure, step);
        }
        return step;
    }

    // One timer expiry: the clock moves by the step's delay, then the procedure ticks, its reply
    // coming `replyTime` later.
    Step TickAfter(Procedure& procedure, Step previous) {
        clock.monotonic += previous.delay + replyTime;
        ++ticks;
        return procedure.Tick();
    }
};

}  // namespace tesmar::testing
