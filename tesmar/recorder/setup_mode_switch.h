#pragma once

#include <chrono>
#include <string>

#include "tesmar/clock/clock.h"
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

    // What the operator is told when a step is not confirmed within the polling limit.
    static std::string LimitText();

private:
    Body Run() override;

    RecorderSession& recorder_;
    const Clock& clock_;
    Options options_;
};

}  // namespace tesmar
