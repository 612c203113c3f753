/*
 * Repeats the protocol write until it succeeds or the operator gives an answer other than Retry;
 * without a wanted protocol the writer is never called.
 */
#include "tesmar/pages/completion.h"

namespace tesmar {

bool FinishVerification(bool outputProtocol, const std::function<bool()>& writeFinalProtocol,
                        OperatorPrompts& prompts) {
    if (!outputProtocol) {
        return false;
    }
    while (!writeFinalProtocol()) {
        if (prompts.Message(kProtocolWriteFailed, MessageIcon::Warning,
                            MessageButtons::RetryCancel) != Answer::Retry) {
            return false;
        }
    }
    return true;
}

}  // namespace tesmar
