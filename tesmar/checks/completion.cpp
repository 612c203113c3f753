#include "tesmar/checks/completion.h"

#include <string>

namespace tesmar {

bool FinishVerification(bool outputProtocol,
                        const std::function<ProtocolStatus()>& writeFinalProtocol,
                        OperatorPrompts& prompts) {
    if (!outputProtocol) {
        return false;
    }
    ProtocolStatus status = writeFinalProtocol();
    while (status != ProtocolStatus::Written) {
        if (prompts.Message(std::string(ProtocolStatusText(status)), MessageIcon::Warning,
                            MessageButtons::RetryCancel) != Answer::Retry) {
            return false;
        }
        status = writeFinalProtocol();
    }
    return true;
}

}  // namespace tesmar
