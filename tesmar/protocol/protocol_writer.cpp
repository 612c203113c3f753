#include "tesmar/protocol/protocol_writer.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"

namespace tesmar {
namespace {

// The protocol's bytes, or nothing when the machine cannot convert to the code page: a
// protocol not written is reported like any other write failure, never the end of the program.
std::optional<std::string> ProtocolBytes(std::string_view document) {
    try {
        return HtmlToWindows1251(document);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::string_view ProtocolStatusText(ProtocolStatus status) {
    switch (status) {
        case ProtocolStatus::Written:
            return "";
        case ProtocolStatus::WriteFailed:
            return "Ошибка записи файла протокола";
        case ProtocolStatus::PdfWriteFailed:
            return "Ошибка записи протокола в формате PDF";
    }
    return "";
}

std::filesystem::path RecordFileBeside(const std::filesystem::path& protocol) {
    return std::filesystem::path(protocol).replace_extension(".json");
}

std::filesystem::path PdfFileBeside(const std::filesystem::path& protocol) {
    return std::filesystem::path(protocol).replace_extension(".pdf");
}

ProtocolOutcome WriteProtocol(VerificationRecord& record, const StepResults& steps,
                              const SignalStateTable& states, ProtocolForm form,
                              const ProtocolEnvironment& environment) {
    const bool final = form == ProtocolForm::Final;
    if (final && record.serialNumber == -1) {
        record.serialNumber = environment.prompts.SerialNumber();
    }
    const std::filesystem::path folder = ProtocolFolder(environment.baseFolder);
    std::error_code alreadyThereOrUnwritable;  // a real problem shows when the file is written
    std::filesystem::create_directory(folder, alreadyThereOrUnwritable);
    const LocalTime time = environment.clock.Now();
    const std::filesystem::path file =
        folder /
        (final ? FinalProtocolFileName(record.serialNumber, time) : InterimProtocolFileName());

    const std::string document = ProtocolDocument({record, steps, states}, form, time);
    const std::optional<std::string> bytes = ProtocolBytes(document);
    if (!bytes) {
        return {ProtocolStatus::WriteFailed, file};
    }
    // The record goes first: the raw results are what a protocol can be issued again from.
    if (final &&
        !ReplaceFileContents(RecordFileBeside(file), RecordFileText(record, steps, states, time))) {
        return {ProtocolStatus::WriteFailed, file};
    }
    if (!ReplaceFileContents(file, *bytes)) {
        return {ProtocolStatus::WriteFailed, file};
    }
    const bool pdfWritten = !final || !environment.pdf ||
                            ReplaceFileContents(PdfFileBeside(file), environment.pdf(document));
    // A viewer that does not start changes nothing written; the operator is only told where
    // the protocol is, since nothing shows it.
    if (final && !environment.shell.Open(file)) {
        environment.prompts.Message(
            kTextProtocolWrittenTo + std::filesystem::absolute(file).lexically_normal().string(),
            MessageIcon::Information);
    }
    return {pdfWritten ? ProtocolStatus::Written : ProtocolStatus::PdfWriteFailed, file};
}

}  // namespace tesmar
