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
    while (status == ProtocolStatus::WriteFailed) {
        if (prompts.Message(std::string(ProtocolStatusText(status)), MessageIcon::Warning,
                            MessageButtons::RetryCancel) != Answer::Retry) {
            return false;
        }
        status = writeFinalProtocol();
    }
    if (status == ProtocolStatus::PdfWriteFailed) {
        // The protocol and its record are written; writing them again would not bring the PDF.
        prompts.Message(std::string(ProtocolStatusText(status)), MessageIcon::Warning);
    }
    return true;
}

}  // namespace tesmar
