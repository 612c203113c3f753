#include "tesmar/checks/completion.h"

#include <string>

namespace tesmar {

namespace {

// The protocol itself failed: the one text the operator knows ("Ошибка записи файла протокола");
// only the record beside it failed: that is said instead, since the protocol is there.
std::string WriteFailureText(const FinalProtocolFiles& files) {
    const std::string head = !files.protocol.Written()
                                 ? std::string(ProtocolStatusText(ProtocolStatus::WriteFailed))
                                 : std::string(kTextRecordWriteFailed);
    return head + "\n" + FileLines(files);
}

}  // namespace

FinishEnd FinishVerification(const FinishWork& work, OperatorPrompts& prompts) {
    if (!work.record.protocolOutput) {
        if (prompts.Message(kTextFinishWithoutProtocol, MessageIcon::Question,
                            MessageButtons::YesNo) != Answer::Yes) {
            return FinishEnd::Stay;
        }
        if (work.progress) {
            work.progress->End();
        }
        return FinishEnd::Close;
    }
    if (work.record.serialNumber == -1) {
        work.record.serialNumber = prompts.SerialNumber();
    }
    const LocalTime now = work.protocol.clock.Now();
    const LocalTime moment = work.progress ? work.progress->FinishingMoment(now) : now;

    FinalProtocolFiles files =
        WriteFinalProtocolFiles(work.record, work.steps, work.states, work.protocol, moment);
    while (!files.protocol.Written() || !files.record.Written()) {
        if (prompts.Message(WriteFailureText(files), MessageIcon::Warning,
                            MessageButtons::RetryCancel) != Answer::Retry) {
            // Nothing the operator entered goes: the verification waits for the next start.
            if (work.progress) {
                prompts.Message("Поверка не завершена.\n" + FileLines(files) + "\n" +
                                    work.progress->LeaveForNextStart(),
                                MessageIcon::Warning);
            }
            return FinishEnd::Close;
        }
        files =
            WriteFinalProtocolFiles(work.record, work.steps, work.states, work.protocol, moment);
    }

    const bool pdfWritten = !files.pdf || files.pdf->Written();
    // A viewer that does not start changes nothing written; the operator is only told where the
    // files are, since nothing shows them. A PDF missing says where the others are anyway.
    if (!work.protocol.shell.Open(files.protocol.path) && pdfWritten) {
        prompts.Message(ProtocolWrittenText(files), MessageIcon::Information);
    }
    if (!pdfWritten) {
        // Writing the others again would not bring the PDF.
        prompts.Message(std::string(ProtocolStatusText(ProtocolStatus::PdfWriteFailed)) + "\n" +
                            FileLines(files),
                        MessageIcon::Warning);
    }
    if (work.journal) {
        if (const std::string told = work.journal(files.protocol.path); !told.empty()) {
            prompts.Message(told, MessageIcon::Warning);
        }
    }
    // Only now: a crash before this point brings the verification back, and finishing it again
    // writes the same files and offers the journal the same entry.
    if (work.progress) {
        work.progress->End();
    }
    return FinishEnd::Close;
}

}  // namespace tesmar
