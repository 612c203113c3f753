#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

inline constexpr const char* kTextSetupModeWarning =
    "Внимание! Сейчас регистратор будет переведен в режим установки при этом все записанные "
    "данные будут утеряны.\nПродолжить?";

// Brings the recorder to setup mode: the mode register is advanced one step at a time, modulo
// 4, each step written only after the recorder has confirmed the previous one, until it reads 0.
// Busy answers keep the polling going, a pause apart; any other failure ends it. Succeeds also
// when the operator declines the warning, so the caller goes on without the change.
class SetupModeSwitch : public Procedure {
public:
    struct Options {
        bool askConfirmation = true;  // ask before the first write
        bool silent = false;          // show no failure of the switch itself
    };

    SetupModeSwitch(RecorderSession& recorder, const Clock& clock, Options options);

    Step Start() override;
    Step Tick() override;
    void Cancel() override;

    // What the operator is told when a step is not confirmed within the polling limit.
    static std::string LimitText();

private:
    Step Begin();
    Step PollBack();
    Step WriteNextStep();
    Step PollAgain();
    // A failed server call ends the switch, its text shown unless silent.
    Step CallFailed();
    Step Finish(Step step);

    RecorderSession& recorder_;
    ModbusServer& server_;
    OperatorPrompts& prompts_;
    const Clock& clock_;
    Options options_;
    int current_ = 0;
    int written_ = 0;
    // The step written is given up when not confirmed by then.
    std::chrono::steady_clock::time_point deadline_;
    // From the first write to the end, whatever happens between the steps.
    std::optional<WaitCursor> waitCursor_;
};

}  // namespace tesmar
