#include "tesmar/core/close_query.h"

namespace tesmar {

bool ConfirmClose(OperatorPrompts& prompts, bool portOpened,
                  const std::function<void()>& switchToSetupModeSilently) {
    if (prompts.Message(kCloseQuestion, MessageIcon::Question, MessageButtons::YesNo) !=
        Answer::Yes) {
        return false;
    }
    if (portOpened && switchToSetupModeSilently) {
        switchToSetupModeSilently();
    }
    return true;
}

}  // namespace tesmar
