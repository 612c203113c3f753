/*
 * Steps the recorder's operating mode forward until it reads setup, sending one request at a time
 * from a coroutine. Each round logs in, writes the next mode and polls the same register until the
 * recorder reports that mode; current carries the last mode read into the next round. A failed
 * login, a failed exchange other than a busy poll, or a step unconfirmed past the limit ends the
 * run as a failure.
 */
#include "tesmar/recorder/setup_mode_switch.h"

#include <optional>

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

SetupModeSwitch::SetupModeSwitch(RecorderSession& recorder, const Clock& clock, Options options)
    : recorder_(recorder), clock_(clock), options_(options) {}

std::string SetupModeSwitch::LimitText() {
    return "Регистратор не перешел в режим установки: нет подтверждения в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

Procedure::Body SetupModeSwitch::Run() {
    const Request readMode = Request::Read(recorder_.Address(), kRegOperatingMode, 1);
    Reply reply = co_await Send(recorder_, readMode);
    if (!reply.Ok()) {
        if (!options_.silent) {
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::Error};
            co_await Tell(recorder_, failed);
        }
        co_return Step::Failure();
    }
    int current = reply.values.Get(0);
    // Tested before the warning, so a recorder already in setup mode costs the operator no
    // question and no login.
    if (current == kOperatingModeSetup) {
        co_return Step::Success();
    }
    if (options_.askConfirmation) {
        const MessagePrompt warning{kTextSetupModeWarning, MessageIcon::Question,
                                    MessageButtons::YesNo};
        // Any answer but Yes leaves the mode unchanged and still succeeds, so success alone does
        // not tell the caller that the recorder is in setup mode.
        if (co_await Tell(recorder_, warning) != Answer::Yes) {
            co_return Step::Success();
        }
    }
    // From the first write to the end, whatever happens between the steps; a Cancel drops it.
    WaitCursor cursor(recorder_.Prompts());
    for (;;) {
        // The next step, written once the previous one is confirmed.
        const int written = (current + 1) % kOperatingModeCount;
        LogIn login(recorder_);
        // The silent option does not reach LogIn, which shows its own messages.
        if (!(co_await Inner(login)).Succeeded()) {
            co_return Step::Failure();
        }
        RegisterArray mode(1);
        mode.Set(0, written);
        const Request write = Request::Registers(recorder_.Address(), kCodeWriteReadRegisters,
                                                 kRegOperatingMode, mode);
        reply = co_await Send(recorder_, write);
        if (!reply.Ok()) {
            if (!options_.silent) {
                const MessagePrompt failed{reply.ErrorText(), MessageIcon::Error};
                co_await Tell(recorder_, failed);
            }
            co_return Step::Failure();
        }
        // The step written is given up when not confirmed by then.
        const auto deadline = clock_.Monotonic() + kPollLimit;
        for (;;) {
            co_await Pause(kPollPause);
            reply = co_await Send(recorder_, readMode);
            if (reply.Ok()) {
                current = reply.values.Get(0);
                // Setup ends the switch even when it is not the mode just written.
                if (current == kOperatingModeSetup) {
                    co_return Step::Success();
                }
                // Not yet confirmed: the recorder still reports the mode before the step.
                if (current == written) {
                    break;
                }
            } else if (!IsRecorderBusy(reply.error)) {
                if (!options_.silent) {
                    const MessagePrompt failed{reply.ErrorText(), MessageIcon::Error};
                    co_await Tell(recorder_, failed);
                }
                co_return Step::Failure();
            }
            // Busy answers and unchanged modes both come here, so neither can prolong the polling
            // past the limit. The test follows the reading, so a confirmation in the last poll
            // still counts.
            if (clock_.Monotonic() >= deadline) {
                if (!options_.silent) {
                    const MessagePrompt limit{LimitText(), MessageIcon::Error};
                    co_await Tell(recorder_, limit);
                }
                co_return Step::Failure();
            }
        }
    }
}

}  // namespace tesmar
