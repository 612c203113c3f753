#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/verification_in_progress.h"

namespace tesmar {

// Asked at Finish when "Вывести протокол поверки" is not ticked.
inline constexpr const char* kTextFinishWithoutProtocol =
    "Флажок \"Вывести протокол поверки\" снят: протокол не будет записан, а введенные данные "
    "поверки будут удалены. Завершить поверку без протокола?";
// Heads the message of a record that could not be written beside a written protocol.
inline constexpr const char* kTextRecordWriteFailed = "Ошибка записи файла записи поверки";

// Everything Finish works on. Nothing in it is a window, so Finish may run away from the window.
struct FinishWork {
    VerificationRecord& record;
    const StepResults& steps;
    const SignalStateTable& states;
    const ProtocolEnvironment& protocol;  // where the files go, the clock, the shell
    ProgressKeeper* progress = nullptr;   // none: nothing of the verification is kept on disk
    // Hands the written protocol to the lab's journal; the operator's message back, empty when
    // there is nothing to say. None: no journal is kept.
    std::function<std::string(const std::filesystem::path& protocol)> journal = {};
};

enum class FinishEnd {
    Close,  // the wizard closes: the verification is finished or kept for later
    Stay,   // the operator chose to stay on the completion page
};

// Finish on the completion page. With the protocol box ticked: asks for the serial number when no
// recorder told it, fixes the protocol's moment in the verification kept on disk (a Finish again
// after a crash writes the same files and the same journal entry), writes the record, the protocol
// and the PDF each on its own, and while the protocol or the record cannot be written offers Retry
// and Cancel, naming every file and the reason. Written: opens the protocol (or names the files
// when nothing opens it), reports a PDF that could not be written, hands the protocol to the
// journal, and only then lets the verification kept on disk go. Cancelled: the verification stays
// on disk for the next start, and the operator is told where it is. With the box cleared: asks
// before the verification is let go.
FinishEnd FinishVerification(const FinishWork& work, OperatorPrompts& prompts);

}  // namespace tesmar
