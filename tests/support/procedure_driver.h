#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>

#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"
#include "tests/support/fake_seams.h"

namespace tesmar::testing {

// Runs a procedure as the window's runner would: each request goes to the session's line and
// its answer is fed back, each prompt to the session's operator; a wait is one timer expiry that
// moves the fake clock by the delay asked for and by the time the next exchange takes
// (`replyTime`, as on a slow line whose polls time out). Stops after `stepLimit` waits so that a
// procedure that never ends fails its test instead of hanging it.
struct ProcedureDriver {
    FakeClock& clock;
    int stepLimit = 100'000;
    std::chrono::milliseconds replyTime{0};
    int ticks = 0;

    Step Run(Procedure& procedure) {
        Step step = Start(procedure);
        while (!step.Finished() && ticks < stepLimit) {
            step = TickAfter(procedure, step);
        }
        return step;
    }

    // Starts the procedure and answers it up to its first wait or its end.
    Step Start(Procedure& procedure) { return Answer(procedure, procedure.Start()); }

    // One timer expiry: the clock moves by the step's delay, then the procedure goes on, its
    // reply coming `replyTime` later; answered up to its next wait or its end.
    Step TickAfter(Procedure& procedure, const Step& previous) {
        clock.monotonic += previous.delay + replyTime;
        ++ticks;
        return Answer(procedure, procedure.Tick());
    }

    // Answers every request and prompt of `step` and after it, up to a wait or the end.
    static Step Answer(Procedure& procedure, Step step) {
        for (;;) {
            switch (step.kind) {
                case Step::Kind::Request: {
                    std::optional<Reply> reply;
                    step.session->Line().Send(step.request, [&reply](Reply r) { reply = r; });
                    if (!reply) {
                        throw std::logic_error("the line of a driven procedure answers at once");
                    }
                    step = procedure.Answered(std::move(*reply));
                    break;
                }
                case Step::Kind::Message: {
                    const MessagePrompt& m = step.message;
                    const tesmar::Answer answer =
                        step.session->Prompts().Message(m.text, m.icon, m.buttons, m.caption);
                    step = procedure.Answered(answer);
                    break;
                }
                case Step::Kind::Password:
                    step = procedure.PasswordGiven(step.session->Prompts().Password());
                    break;
                default:
                    return step;
            }
        }
    }
};

// Runs a procedure that makes no waits (a login, a connection, a clock read) to its end: true
// when it succeeded.
inline bool RunAtOnce(Procedure& procedure) {
    return ProcedureDriver::Answer(procedure, procedure.Start()).Succeeded();
}

}  // namespace tesmar::testing
