#pragma once

#include <functional>

#include "tesmar/core/operator_prompts.h"

namespace tesmar {

inline constexpr const char* kProtocolWriteFailed = "Ошибка записи файла протокола";  // 151

// Finish on the completion page: writes the final protocol when the operator asked for it and,
// while the write fails, offers Retry and Cancel. The wizard closes afterwards in every case;
// the result says whether a protocol was written.
bool FinishVerification(bool outputProtocol, const std::function<bool()>& writeFinalProtocol,
                        OperatorPrompts& prompts);

}  // namespace tesmar
