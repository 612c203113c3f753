#include "tesmar/checks/completion.h"

#include <optional>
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
    FinishProcedure finish(work, prompts);
    RunInPlace(finish);
    return finish.End();
}

void FinishProcedure::Write() {
    files_ =
        WriteFinalProtocolFiles(work_.record, work_.steps, work_.states, work_.protocol, moment_);
}

// Every prompt, request and piece of work goes into a named local first: GCC 12 mishandles
// temporaries with destructors inside co_await.
FinishProcedure::Body FinishProcedure::Run() {
    progress_ = 0;
    end_ = FinishEnd::Stay;
    ProgressKeeper* const progress = work_.progress;
    if (!work_.record.protocolOutput) {
        const MessagePrompt withoutProtocol{kTextFinishWithoutProtocol, MessageIcon::Question,
                                            MessageButtons::YesNo};
        if (co_await Tell(prompts_, withoutProtocol) != Answer::Yes) {
            co_return Step::Failure();
        }
        if (progress) {
            std::function<void()> end = [progress] { progress->End(); };
            co_await Away(end);
        }
        end_ = FinishEnd::Close;
        co_return Step::Success();
    }
    if (work_.record.serialNumber == -1) {
        work_.record.serialNumber = co_await AskSerialNumber(prompts_);
    }
    now_ = work_.protocol.clock.Now();
    progress_ = 1;
    {
        std::function<void()> write = [this, progress] {
            moment_ = progress ? progress->FinishingMoment(now_) : now_;
            Write();
        };
        co_await Away(write);
    }
    // Work away from the window tells nothing: a kept file that could not take the moment is told
    // here, as any failed save is, and Finish goes on.
    if (progress) {
        const std::optional<std::string> unsaved = progress->SaveFailedText();
        if (unsaved) {
            const MessagePrompt told{*unsaved, MessageIcon::Warning};
            co_await Tell(prompts_, told);
        }
    }
    while (!files_.protocol.Written() || !files_.record.Written()) {
        const MessagePrompt failed{WriteFailureText(files_), MessageIcon::Warning,
                                   MessageButtons::RetryCancel};
        if (co_await Tell(prompts_, failed) != Answer::Retry) {
            // Nothing the operator entered goes: the verification waits for the next start.
            if (progress) {
                std::string where;
                std::function<void()> leave = [progress, &where] {
                    where = progress->LeaveForNextStart();
                };
                co_await Away(leave);
                const MessagePrompt kept{
                    "Поверка не завершена.\n" + FileLines(files_) + "\n" + where,
                    MessageIcon::Warning};
                co_await Tell(prompts_, kept);
            }
            end_ = FinishEnd::Close;
            co_return Step::Success();
        }
        std::function<void()> again = [this] { Write(); };
        co_await Away(again);
    }

    const bool pdfWritten = !files_.pdf || files_.pdf->Written();
    // A viewer that does not start changes nothing written; the operator is only told where the
    // files are, since nothing shows them. A PDF missing says where the others are anyway.
    if (!work_.protocol.shell.Open(files_.protocol.path) && pdfWritten) {
        const MessagePrompt written{ProtocolWrittenText(files_), MessageIcon::Information};
        co_await Tell(prompts_, written);
    }
    if (!pdfWritten) {
        // Writing the others again would not bring the PDF.
        const MessagePrompt noPdf{std::string(ProtocolStatusText(ProtocolStatus::PdfWriteFailed)) +
                                      "\n" + FileLines(files_),
                                  MessageIcon::Warning};
        co_await Tell(prompts_, noPdf);
    }
    progress_ = 2;
    if (work_.journal) {
        told_.clear();
        std::function<void()> deliver = [this] {
            told_ = work_.journal(
                {files_.protocol.path, moment_, files_.protocolBytes, files_.recordText});
        };
        co_await Away(deliver);
        if (!told_.empty()) {
            const MessagePrompt told{told_, MessageIcon::Warning};
            co_await Tell(prompts_, told);
        }
    }
    // Only now: a crash before this point brings the verification back, and finishing it again
    // writes the same files and offers the journal the same entry.
    if (progress) {
        std::function<void()> end = [progress] { progress->End(); };
        co_await Away(end);
    }
    progress_ = 3;
    end_ = FinishEnd::Close;
    co_return Step::Success();
}

}  // namespace tesmar
