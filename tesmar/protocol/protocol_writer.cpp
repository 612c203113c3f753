/*
 * Turns the verification results into files in the protocol folder and reports how that went.
 * WriteProtocol handles both forms: the final one settles the serial number, writes the record,
 * the HTML and an optional PDF under one base name, then opens the HTML; the interim one only
 * replaces a single HTML file. The document stays UTF-8 until ProtocolBytes converts it for the
 * HTML file. For final files, each failure is kept as text beside its path, so one failed write
 * does not hide the others.
 */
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
    // Only runtime_error counts as a failed conversion; others, such as running out of memory,
    // pass through to the caller.
    try {
        return HtmlToWindows1251(document);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

constexpr const char* kNoCodePage = "на компьютере нет кодовой страницы Windows-1251";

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
    // Reached only by a value outside the enumerators.
    return "";
}

// Works on a copy, as replace_extension changes the path in place. Only the part from the last dot
// is exchanged, so the dot inside the model name in a final file name survives.
std::filesystem::path RecordFileBeside(const std::filesystem::path& protocol) {
    return std::filesystem::path(protocol).replace_extension(".json");
}

std::filesystem::path PdfFileBeside(const std::filesystem::path& protocol) {
    return std::filesystem::path(protocol).replace_extension(".pdf");
}

// The pointers lead into this object, so they hold only while it lives and its pdf is not reset.
// The order is for display; writing starts with the record.
std::vector<const WrittenFile*> FinalProtocolFiles::All() const {
    std::vector<const WrittenFile*> all{&protocol};
    if (pdf) {
        all.push_back(&*pdf);
    }
    all.push_back(&record);
    return all;
}

FinalProtocolFiles WriteFinalProtocolFiles(const VerificationRecord& record,
                                           const StepResults& steps, const SignalStateTable& states,
                                           const ProtocolEnvironment& environment,
                                           const LocalTime& time) {
    const std::filesystem::path folder = ProtocolFolder(environment.baseFolder);
    std::error_code alreadyThereOrUnwritable;  // a real problem shows when the file is written
    // Creates one level only, so the base folder has to exist already.
    std::filesystem::create_directory(folder, alreadyThereOrUnwritable);
    const std::filesystem::path file = folder / FinalProtocolFileName(record.serialNumber, time);
    // Paths are set before any writing, so a file that fails can still be named to the operator.
    FinalProtocolFiles files{{RecordFileBeside(file), {}}, {file, {}}, std::nullopt, {}, {}};
    // Leaves failure untouched on success, so the text stays empty for a written file.
    const auto write = [](WrittenFile& target, std::string_view bytes) {
        std::error_code error;
        if (!ReplaceFileContents(target.path, bytes, error)) {
            target.failure = FileErrorText(error);
        }
    };
    const std::string document =
        ProtocolDocument({record, steps, states}, ProtocolForm::Final, time);
    // The PDF converter is optional; without one, pdf stays empty and no PDF is reported as
    // missing.
    if (environment.pdf) {
        files.pdf = WrittenFile{PdfFileBeside(file), {}};
    }
    // Converted before the first write, so that a machine without the code page leaves no record
    // file without its protocol.
    const std::optional<std::string> bytes = ProtocolBytes(document);
    if (!bytes) {
        // The machine cannot make the protocol at all: nothing is written, as for every form.
        for (WrittenFile* unwritten : {&files.record, &files.protocol}) {
            unwritten->failure = kNoCodePage;
        }
        if (files.pdf) {
            files.pdf->failure = kNoCodePage;
        }
        return files;
    }
    // The record goes first: the raw results are what a protocol can be issued again from. Each
    // file is written whatever became of the one before.
    files.recordText = RecordFileText(record, steps, states, time);
    files.protocolBytes = *bytes;
    write(files.record, files.recordText);
    write(files.protocol, files.protocolBytes);
    if (files.pdf) {
        // The PDF is made from the UTF-8 document, not the converted bytes, and comes last: an
        // exception from the converter finds the record and the protocol already on disk.
        write(*files.pdf, environment.pdf(document));
    }
    return files;
}

namespace {

// Neither step needs the file to exist, so paths of failed writes can be shown too.
std::string Shown(const std::filesystem::path& file) {
    return std::filesystem::absolute(file).lexically_normal().string();
}

}  // namespace

// States the protocol's path without checking that it was written, so call it only after that
// write succeeded, as WriteProtocol does. The PDF and the record are mentioned only if written.
std::string ProtocolWrittenText(const FinalProtocolFiles& files) {
    std::string text = kTextProtocolWrittenTo + Shown(files.protocol.path);
    if (files.pdf && files.pdf->Written()) {
        text += "\nв формате PDF: " + Shown(files.pdf->path);
    }
    if (files.record.Written()) {
        text += "\nФайл записи поверки: " + Shown(files.record.path);
    }
    return text;
}

std::string FileLines(const FinalProtocolFiles& files) {
    std::string text;
    for (const WrittenFile* file : files.All()) {
        // The line break goes before every entry but the first, so the text has none at its end.
        text += text.empty() ? "" : "\n";
        text += file->Written() ? "Записан файл " + Shown(file->path)
                                : "Не записан файл " + Shown(file->path) + ": " + file->failure;
    }
    return text;
}

ProtocolOutcome WriteProtocol(VerificationRecord& record, const StepResults& steps,
                              const SignalStateTable& states, ProtocolForm form,
                              const ProtocolEnvironment& environment) {
    if (form == ProtocolForm::Final) {
        // -1 stands for a number not yet known. The answer is stored in the caller's record, so
        // the document, the file name and later calls all use it. The clock is read only
        // afterwards, so time spent at the prompt does not date the protocol early.
        if (record.serialNumber == -1) {
            record.serialNumber = environment.prompts.SerialNumber();
        }
        const FinalProtocolFiles files =
            WriteFinalProtocolFiles(record, steps, states, environment, environment.clock.Now());
        // Losing either the record or the HTML fails the whole outcome and skips the viewer. A
        // lost PDF does not: the protocol is still opened, and the status reports the PDF
        // afterwards.
        if (!files.record.Written() || !files.protocol.Written()) {
            return {ProtocolStatus::WriteFailed, files.protocol.path};
        }
        // A viewer that does not start changes nothing written; the operator is only told where
        // the protocol is, since nothing shows it.
        if (!environment.shell.Open(files.protocol.path)) {
            environment.prompts.Message(ProtocolWrittenText(files), MessageIcon::Information);
        }
        return {files.pdf && !files.pdf->Written() ? ProtocolStatus::PdfWriteFailed
                                                   : ProtocolStatus::Written,
                files.protocol.path};
    }
    return WriteInterimProtocol(record, steps, states, environment.baseFolder,
                                environment.clock.Now());
}

// Takes a folder and a time instead of the environment, so it cannot prompt, open a viewer or make
// a PDF. The serial number is used as it stands, even when still -1.
ProtocolOutcome WriteInterimProtocol(const VerificationRecord& record, const StepResults& steps,
                                     const SignalStateTable& states,
                                     const std::filesystem::path& baseFolder,
                                     const LocalTime& time) {
    const std::filesystem::path folder = ProtocolFolder(baseFolder);
    std::error_code alreadyThereOrUnwritable;  // a real problem shows when the file is written
    std::filesystem::create_directory(folder, alreadyThereOrUnwritable);
    const std::filesystem::path file = folder / InterimProtocolFileName();
    const std::optional<std::string> bytes =
        ProtocolBytes(ProtocolDocument({record, steps, states}, ProtocolForm::Interim, time));
    // The test order matters: the bytes are dereferenced only when the conversion gave some. Both
    // failures end in the same status, without the reason.
    if (!bytes || !ReplaceFileContents(file, *bytes)) {
        return {ProtocolStatus::WriteFailed, file};
    }
    return {ProtocolStatus::Written, file};
}

}  // namespace tesmar
