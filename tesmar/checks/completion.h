#pragma once

#include <functional>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/protocol/protocol_writer.h"

namespace tesmar {

// Finish on the completion page: writes the final protocol when the operator asked for it and,
// while the write fails, offers Retry and Cancel. A PDF that could not be written beside the
// written protocol is only reported. The wizard closes afterwards in every case; the result says
// whether a protocol was written.
bool FinishVerification(bool outputProtocol,
                        const std::function<ProtocolStatus()>& writeFinalProtocol,
                        OperatorPrompts& prompts);

}  // namespace tesmar
