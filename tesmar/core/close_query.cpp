/*
 * Turns the operator's reply to the closing question into the wizard's next move; anything but Yes
 * means staying.
 */
#include "tesmar/core/close_query.h"

namespace tesmar {

CloseAnswer AskToClose(OperatorPrompts& prompts, bool portOpened) {
    if (prompts.Message(kCloseQuestion, MessageIcon::Question, MessageButtons::YesNo) !=
        Answer::Yes) {
        return CloseAnswer::Stay;
    }
    return portOpened ? CloseAnswer::CloseAfterSetupMode : CloseAnswer::Close;
}

}  // namespace tesmar
