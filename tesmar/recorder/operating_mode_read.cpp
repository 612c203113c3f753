/*
 * Reads the operating-mode register, repeating the request while the recorder answers busy. Each
 * request, message and pause is handed to whoever drives the procedure, and mode_ is set just
 * before a successful end.
 */
#include "tesmar/recorder/operating_mode_read.h"

#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

OperatingModeRead::OperatingModeRead(RecorderSession& recorder, const Clock& clock)
    : recorder_(recorder), clock_(clock) {}

std::string OperatingModeRead::LimitText() {
    return "Регистратор занят: режим работы не прочитан в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

Procedure::Body OperatingModeRead::Run() {
    // Forgets the mode of an earlier run, so a repeat that fails cannot pass off the old value as
    // current.
    mode_ = -1;
    // A busy recorder is given up when still busy by then.
    const auto deadline = clock_.Monotonic() + kPollLimit;
    const Request read = Request::Read(recorder_.Address(), kRegOperatingMode, 1);
    for (;;) {
        const Reply reply = co_await Send(recorder_, read);
        if (reply.Ok()) {
            mode_ = reply.values.Get(0);
            co_return Step::Success();
        }
        if (!IsRecorderBusy(reply.error)) {
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
            co_await Tell(recorder_, failed);
            co_return Step::Failure();
        }
        // Checked only after a busy reply, so at least one read is made, and the last one may end
        // somewhat past the limit.
        if (clock_.Monotonic() >= deadline) {
            const MessagePrompt limit{LimitText(), MessageIcon::Warning};
            co_await Tell(recorder_, limit);
            co_return Step::Failure();
        }
        co_await Pause(kPollPause);
    }
}

}  // namespace tesmar
