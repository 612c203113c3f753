#include "tesmar/protocol/protocol_writer.h"

#include <system_error>

#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"

namespace tesmar {

std::string_view ProtocolStatusText(ProtocolStatus status) {
    switch (status) {
        case ProtocolStatus::Written:
            return "";
        case ProtocolStatus::WriteFailed:
            return "Ошибка записи файла протокола";
    }
    return "";
}

std::filesystem::path RecordFileBeside(const std::filesystem::path& protocol) {
    return std::filesystem::path(protocol).replace_extension(".json");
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

    // The record goes first: the raw results are what a protocol can be issued again from.
    if (final &&
        !ReplaceFileContents(RecordFileBeside(file), RecordFileText(record, steps, states, time))) {
        return {ProtocolStatus::WriteFailed, file};
    }
    const std::string document = ProtocolDocument({record, steps, states}, form, time);
    if (!ReplaceFileContents(file, HtmlToWindows1251(document))) {
        return {ProtocolStatus::WriteFailed, file};
    }
    if (final) {
        environment.shell.Open(file);  // a viewer that does not start changes nothing written
    }
    return {ProtocolStatus::Written, file};
}

}  // namespace tesmar
