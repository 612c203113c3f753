#pragma once

#include <functional>

#include "tesmar/core/operator_prompts.h"

namespace tesmar {

inline constexpr const char* kCloseQuestion = "Закрыть программу?";

// Cancel on any page: asks the operator and, when a port has been opened, leaves the recorder
// in setup mode (the switch asks its own confirmation and shows no errors). True: close.
bool ConfirmClose(OperatorPrompts& prompts, bool portOpened,
                  const std::function<void()>& switchToSetupModeSilently);

}  // namespace tesmar
