#include "tesmar/recorder/setup_mode_switch.h"

namespace tesmar {

SetupModeSwitch::SetupModeSwitch(ModbusServer& server, OperatorPrompts& prompts,
                                 RecorderLoginState login, Options options)
    : operations_(server, prompts, clock_, login), options_(options) {}

Step SetupModeSwitch::Start() {
    return operations_.SwitchToSetupMode(options_.askConfirmation, options_.silent)
               ? Step::Success()
               : Step::Failure();
}

}  // namespace tesmar
