#include "tesmar/recorder/setup_mode_switch.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

SetupModeSwitch::SetupModeSwitch(RecorderSession& recorder, const Clock& clock, Options options)
    : recorder_(recorder),
      server_(recorder.Server()),
      prompts_(recorder.Prompts()),
      clock_(clock),
      options_(options) {}

std::string SetupModeSwitch::LimitText() {
    return "Регистратор не перешел в режим установки: нет подтверждения в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

Step SetupModeSwitch::Start() {
    return Begin();
}

Step SetupModeSwitch::Tick() {
    return PollBack();
}

void SetupModeSwitch::Cancel() {
    waitCursor_.reset();
}

Step SetupModeSwitch::Begin() {
    RegisterArray mode(1);
    if (!server_.ReadRegisters(recorder_.Address(), kRegOperatingMode, 1, mode)) {
        return CallFailed();
    }
    current_ = mode.Get(0);
    if (current_ == kOperatingModeSetup) {
        return Step::Success();
    }
    if (options_.askConfirmation && prompts_.Message(kTextSetupModeWarning, MessageIcon::Question,
                                                     MessageButtons::YesNo) != Answer::Yes) {
        return Step::Success();
    }
    waitCursor_.emplace(prompts_);
    return WriteNextStep();
}

Step SetupModeSwitch::WriteNextStep() {
    written_ = (current_ + 1) % kOperatingModeCount;
    if (!recorder_.LogIn()) {
        return Finish(Step::Failure());
    }
    RegisterArray mode(1);
    mode.Set(0, written_);
    if (!server_.RegisterRequest(recorder_.Address(), kCodeWriteReadRegisters, kRegOperatingMode, 1,
                                 mode)) {
        return CallFailed();
    }
    deadline_ = clock_.Monotonic() + kPollLimit;
    return Step::After(kPollPause);
}

Step SetupModeSwitch::PollBack() {
    RegisterArray mode(1);
    if (!server_.ReadRegisters(recorder_.Address(), kRegOperatingMode, 1, mode)) {
        if (!IsRecorderBusy(server_.LastError())) {
            return CallFailed();
        }
        return PollAgain();
    }
    current_ = mode.Get(0);
    if (current_ == kOperatingModeSetup) {
        return Finish(Step::Success());
    }
    // Not yet confirmed: the recorder still reports the mode before the step.
    return current_ == written_ ? WriteNextStep() : PollAgain();
}

Step SetupModeSwitch::PollAgain() {
    if (clock_.Monotonic() < deadline_) {
        return Step::After(kPollPause);
    }
    if (!options_.silent) {
        prompts_.Message(LimitText(), MessageIcon::Error);
    }
    return Finish(Step::Failure());
}

Step SetupModeSwitch::CallFailed() {
    if (!options_.silent) {
        prompts_.Message(server_.LastErrorText(), MessageIcon::Error);
    }
    return Finish(Step::Failure());
}

Step SetupModeSwitch::Finish(Step step) {
    waitCursor_.reset();
    return step;
}

}  // namespace tesmar
