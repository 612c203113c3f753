#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/shell.h"
#include "tesmar/protocol/protocol_document.h"

namespace tesmar {

enum class ProtocolStatus {
    Written,
    WriteFailed,     // no protocol: the record or the HTML could not be written
    PdfWriteFailed,  // the record and the HTML are written, the PDF beside them is not
};

// Followed by the final protocol's path when no application could be started to show it.
inline constexpr const char* kTextProtocolWrittenTo = "Протокол поверки записан в файл\n";

// The operator's text for a status ("Ошибка записи файла протокола"); empty for success.
std::string_view ProtocolStatusText(ProtocolStatus status);

// Prints the protocol's HTML (UTF-8) as PDF bytes. Printing needs Qt, so the program hands it in.
using PdfRenderer = std::function<std::string(std::string_view html)>;

// What writing a protocol reaches outside the record.
struct ProtocolEnvironment {
    std::filesystem::path baseFolder;  // protocols go to its "Protocol" folder
    const Clock& clock;                // one moment for the title, the file name and the date
    OperatorPrompts& prompts;          // asks for the serial number when it is still unknown
    ShellOpener& shell;                // shows the final protocol once written
    PdfRenderer pdf = {};              // when given, the final protocol is also kept as PDF
};

struct ProtocolOutcome {
    ProtocolStatus status;
    std::filesystem::path file;  // where the protocol was (or would have been) written
};

// Where the verification record of a final protocol is kept: beside it, as JSON.
std::filesystem::path RecordFileBeside(const std::filesystem::path& protocol);

// Where the PDF of a final protocol is kept: beside it, the same name with ".pdf".
std::filesystem::path PdfFileBeside(const std::filesystem::path& protocol);

// One file of a final protocol and how its write went.
struct WrittenFile {
    std::filesystem::path path;
    std::string failure;  // why it was not written, as the operator reads it; empty: written

    bool Written() const { return failure.empty(); }
};

// The files of one final protocol: the record beside it, the HTML protocol and, given a
// renderer, the PDF.
struct FinalProtocolFiles {
    WrittenFile record;
    WrittenFile protocol;
    std::optional<WrittenFile> pdf;
    // The bytes meant for the record and the protocol, kept so that nothing has to read the
    // files again; empty when they could not be made.
    std::string recordText;
    std::string protocolBytes;

    // In the order they are named to the operator: the protocol, the PDF, the record.
    std::vector<const WrittenFile*> All() const;
};

// Writes the final protocol of the moment `time` (its name, title and date; the record's time):
// each file on its own, so that one that cannot be written keeps none of the others from being
// written. Asks nothing and opens nothing, so it may run away from the window. The same record
// and moment give the same names and the same bytes, so writing again replaces each file by
// itself.
FinalProtocolFiles WriteFinalProtocolFiles(const VerificationRecord& record,
                                           const StepResults& steps, const SignalStateTable& states,
                                           const ProtocolEnvironment& environment,
                                           const LocalTime& time);

// "Протокол поверки записан в файл" with the protocol's full path, then every other file written
// beside it: the message when nothing opens the protocol.
std::string ProtocolWrittenText(const FinalProtocolFiles& files);

// One line per file, written or not, and the reason of each one not written.
std::string FileLines(const FinalProtocolFiles& files);

// Writes the interim protocol ("tmp.htm") or the final one (named after the serial number and
// the time, then opened, or its path shown when nothing opens it) with the verification record
// and, given a renderer, the PDF beside it. The final protocol asks for the serial number first
// when it is -1 and keeps the answer in the record. Each file replaces one of the same name whole,
// or is not touched at all when writing fails; the protocol is Windows-1251. A PDF that cannot be
// written leaves the record and the HTML protocol written, and the protocol is still opened. A
// record that cannot be written fails the final protocol, though the HTML is written all the same.
ProtocolOutcome WriteProtocol(VerificationRecord& record, const StepResults& steps,
                              const SignalStateTable& states, ProtocolForm form,
                              const ProtocolEnvironment& environment);
// The interim protocol of that moment, as WriteProtocol writes it; touches nothing but its file,
// so that it may be written away from the window from a copy of the verification.
ProtocolOutcome WriteInterimProtocol(const VerificationRecord& record, const StepResults& steps,
                                     const SignalStateTable& states,
                                     const std::filesystem::path& baseFolder,
                                     const LocalTime& time);

}  // namespace tesmar
