#pragma once

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_operations.h"

namespace tesmar {

// Brings the recorder to setup mode, as a procedure: for now the whole switch runs in its
// first step, polling the recorder in short blocking pauses.
class SetupModeSwitch : public Procedure {
public:
    struct Options {
        bool askConfirmation = true;  // ask before the first write
        bool silent = false;          // show no failure of the switch itself
    };

    SetupModeSwitch(ModbusServer& server, OperatorPrompts& prompts, RecorderLoginState login,
                    Options options);

    Step Start() override;
    Step Tick() override { return Step::Failure(); }

private:
    SystemClock clock_;
    RecorderOperations operations_;
    Options options_;
};

}  // namespace tesmar
