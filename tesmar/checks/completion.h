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
#include "tesmar/recorder/procedure.h"

namespace tesmar {

// Asked at Finish when "Вывести протокол поверки" is not ticked.
inline constexpr const char* kTextFinishWithoutProtocol =
    "Флажок \"Вывести протокол поверки\" снят: протокол не будет записан, а введенные данные "
    "поверки будут удалены. Завершить поверку без протокола?";
// Heads the message of a record that could not be written beside a written protocol.
inline constexpr const char* kTextRecordWriteFailed = "Ошибка записи файла записи поверки";

// A final protocol as Finish has just written it, for the journal: the journal takes the bytes
// from here and reads none of the files again.
struct FinishedProtocol {
    std::filesystem::path protocol;  // the HTML protocol's file; the record is beside it
    LocalTime moment;                // the protocol's moment
    std::string protocolBytes;       // the HTML protocol as written
    std::string recordText;          // the record as written
};

// Everything Finish works on. Nothing in it is a window, so Finish may run away from the window.
struct FinishWork {
    VerificationRecord& record;
    const StepResults& steps;
    const SignalStateTable& states;
    const ProtocolEnvironment& protocol;  // where the files go, the clock, the shell
    ProgressKeeper* progress = nullptr;   // none: nothing of the verification is kept on disk
    // Hands the written protocol to the lab's journal; the operator's message back, empty when
    // there is nothing to say. None: no journal is kept. Called away from the window's thread.
    std::function<std::string(const FinishedProtocol& written)> journal = {};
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

// The same Finish as a procedure, for the window: it asks the operator through its steps, on the
// window's thread, and hands the writing of the files, the journal's entry and the file kept on
// disk to the runner as work, to be done away from the window. Nothing of `work` may be touched
// by anyone else until it ends. Ends succeeded with End() == Close, failed with Stay.
class FinishProcedure final : public Procedure {
public:
    FinishProcedure(const FinishWork& work, OperatorPrompts& prompts)
        : work_(work), prompts_(prompts) {}

    FinishEnd End() const { return end_; }
    // 1 while the files are written, 2 while the journal takes the entry, then 3.
    int Progress() const override { return progress_; }

private:
    Body Run() override;
    // Writes the files (work).
    void Write();

    FinishWork work_;
    OperatorPrompts& prompts_;
    FinishEnd end_ = FinishEnd::Stay;
    LocalTime now_{};
    LocalTime moment_{};
    FinalProtocolFiles files_;
    std::string told_;
    int progress_ = 0;
};

}  // namespace tesmar
