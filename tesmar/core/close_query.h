#pragma once

#include "tesmar/core/operator_prompts.h"

namespace tesmar {

inline constexpr const char* kCloseQuestion = "Закрыть программу?";

enum class CloseAnswer {
    Stay,
    Close,
    // Close once the recorder has been returned to setup mode (the switch asks its own
    // confirmation and shows no errors).
    CloseAfterSetupMode,
};

// Cancel on any page: asks the operator; a port opened during the run means the recorder is to
// be left in setup mode first.
CloseAnswer AskToClose(OperatorPrompts& prompts, bool portOpened);

}  // namespace tesmar
