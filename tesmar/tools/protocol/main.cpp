// Writes the verification protocol, or prints one signal's result document, from a record file,
// exactly as the wizard would from the same record.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/print/offscreen_gui.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/result_document.h"

#include "program_info.h"

namespace {

using namespace tesmar;

// Returned when either the protocol or its PDF could not be written; usage errors and bad records
// give 2.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage =
    "usage: tesmar-protocol RECORD.json [--interim | --pdf] [--dir DIR] [--serial-answer N]\n"
    "       tesmar-protocol RECORD.json --result SIGNAL\n\n"
    "Writes the verification protocol of a record file into DIR/Protocol, or prints one signal's\n"
    "result document, exactly as the wizard would from the same record.\n"
    "  --interim          the interim protocol (tmp.htm) instead of the final one\n"
    "  --pdf              the final protocol also as PDF beside it, the same name with .pdf\n"
    "  --dir DIR          the folder that holds the Protocol folder (default: the current one)\n"
    "  --serial-answer N  the operator's answer when the record has no serial number\n"
    "  --result SIGNAL    print the result document of test signal 0-25\n";

// The optional fields tell "not given" from 0, which is a valid serial answer and a valid signal.
struct Arguments {
    std::filesystem::path record;
    bool interim = false;
    bool pdf = false;
    std::filesystem::path dir = ".";
    std::optional<std::int32_t> serialAnswer;
    std::optional<int> resultSignal;
};

// Thrown while parsing and also by Run, when the record turns out to need an option. main prints
// the usage after its message, which it does not do for a bad record.
struct UsageError {
    std::string message;
};

// stoll stops at the first character that is not part of the number, so `used` is compared with
// the length to refuse "12x". Text without a number, or one too large for long long, throws and
// leaves `used` at 0. The range is tested on the wide value, before the cast could cut it.
int WholeNumber(std::string_view option, const std::string& text, int min, int max) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < min || value > max) {
        throw UsageError{std::string(option) + " needs a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ", not \"" + text + "\""};
    }
    return static_cast<int>(value);
}

// The record file may stand before, between or after the options, but only once. Conflicting
// options are looked for after the loop, so their order does not matter either.
Arguments Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    bool haveRecord = false;
    // Remembers that an option for writing was given. The values alone cannot tell: "--dir ."
    // leaves `dir` equal to its default.
    bool writeOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` on to the option's value, so the loop does not read it as an argument of its
        // own. `arg` still refers to the option, which keeps its name right in messages.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError{arg + " needs a value"};
            }
            return args[++i];
        };
        if (arg == "--interim") {
            parsed.interim = writeOptions = true;
        } else if (arg == "--pdf") {
            parsed.pdf = writeOptions = true;
        } else if (arg == "--dir") {
            parsed.dir = value();
            writeOptions = true;
        } else if (arg == "--serial-answer") {
            parsed.serialAnswer =
                WholeNumber(arg, value(), 0, std::numeric_limits<std::int32_t>::max());
            writeOptions = true;
        } else if (arg == "--result") {
            parsed.resultSignal = WholeNumber(arg, value(), 0, kSignalCount - 1);
        } else if (arg.starts_with("--") || haveRecord) {
            throw UsageError{"unexpected argument \"" + arg + "\""};
        } else {
            parsed.record = arg;
            haveRecord = true;
        }
    }
    if (!haveRecord) {
        throw UsageError{"no record file given"};
    }
    if (parsed.interim && parsed.pdf) {
        throw UsageError{"--pdf is for the final protocol, not with --interim"};
    }
    if (parsed.resultSignal && writeOptions) {
        throw UsageError{"--result prints a result document and takes no protocol options"};
    }
    return parsed;
}

// Answers the serial-number prompt from the command line; the protocol asks nothing else.
class CommandLinePrompts final : public OperatorPrompts {
public:
    explicit CommandLinePrompts(std::int32_t serialNumber) : serialNumber_(serialNumber) {}
    // Answers at once and drops the text, so the run never waits for an operator.
    Answer Message(const std::string&, MessageIcon, MessageButtons, const std::string&) override {
        return Answer::Ok;
    }
    std::optional<std::uint32_t> Password() override { return std::nullopt; }
    std::int32_t SerialNumber() override { return serialNumber_; }
    void SetWaitCursor(bool) override {}

private:
    std::int32_t serialNumber_;
};

// The record's moment, for the title, the file name and the date line.
class RecordClock final : public Clock {
public:
    explicit RecordClock(const LocalTime& time) : time_(time) {}
    // Gives the same moment on every call, so the output does not depend on when the tool is run.
    LocalTime Now() const override { return time_; }
    // A fixed time point: differences measured with this clock are zero.
    std::chrono::steady_clock::time_point Monotonic() const override { return {}; }

private:
    LocalTime time_;
};

// The tool prints the path instead of starting a viewer, so it also runs without a desktop.
class NoShell final : public ShellOpener {
public:
    // Reports success, so that the caller does not take the missing viewer for a failure.
    bool Open(const std::filesystem::path&) override { return true; }
};

// Either prints one result document and returns, writing no files, or writes a protocol and
// reports the paths on standard output and failures on standard error.
int Run(const Arguments& args) {
    RecordFile file = LoadRecordFile(args.record);
    if (args.resultSignal) {
        std::cout << ResultDocument(file.record, *args.resultSignal, file.record.kind)
                  << std::flush;
        return EXIT_SUCCESS;
    }
    const ProtocolForm form = args.interim ? ProtocolForm::Interim : ProtocolForm::Final;
    // -1 marks a record without a serial number. The test comes before WriteProtocol, so the run
    // is refused before the protocol is begun; an interim protocol is let through without an
    // answer.
    if (form == ProtocolForm::Final && file.record.serialNumber == -1 && !args.serialAnswer) {
        throw UsageError{
            "the record has no serial number (-1); give the operator's answer with "
            "--serial-answer N"};
    }
    RecordClock clock(file.localTime);
    // The 0 is used only for an interim protocol or a record with its own number, as a final one
    // lacking both number and answer was refused above.
    CommandLinePrompts prompts(args.serialAnswer.value_or(0));
    NoShell shell;
    ProtocolEnvironment environment{std::filesystem::absolute(args.dir), clock, prompts, shell};
    // Declared outside the `if` so that it stays alive while WriteProtocol runs. Without --pdf no
    // GUI is created and the environment gets no PDF function.
    std::optional<OffscreenGui> gui;
    if (args.pdf) {
        gui.emplace();
        environment.pdf = ProtocolPdf;
    }
    const ProtocolOutcome outcome =
        WriteProtocol(file.record, file.steps, file.states, form, environment);
    if (outcome.status == ProtocolStatus::WriteFailed) {
        std::cerr << "tesmar-protocol: " << ProtocolStatusText(outcome.status) << ": "
                  << outcome.file.string() << "\n";
        return kExitWriteFailed;
    }
    // Printed before the PDF status is looked at: when only the PDF failed, the protocol's path is
    // still given, though the exit status is 1.
    std::cout << outcome.file.string() << "\n";
    if (outcome.status == ProtocolStatus::PdfWriteFailed) {
        std::cerr << "tesmar-protocol: " << ProtocolStatusText(outcome.status) << ": "
                  << PdfFileBeside(outcome.file).string() << "\n";
        return kExitWriteFailed;
    }
    if (args.pdf) {
        std::cout << PdfFileBeside(outcome.file).string() << "\n";
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, kUsage)) {
        return *answered;
    }
    // Parse and Run share the try block, so a usage error from either is handled alike. Both
    // handlers fall through to the same exit status.
    try {
        return Run(Parse(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const UsageError& e) {
        std::cerr << "tesmar-protocol: " << e.message << "\n" << kUsage;
    } catch (const RecordFileError& e) {
        std::cerr << "tesmar-protocol: bad record: " << e.what() << "\n";
    }
    return kExitBadInput;
}
