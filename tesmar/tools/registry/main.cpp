// Writes the national registry's upload file of verification results from record files.

#include "program_info.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal_qt/wizard_journal_setting.h"
#include "tesmar/journal_tools/filter_options.h"
#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/journal_tools/journal_upload.h"
#include "tesmar/print/offscreen_gui.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/registry/field_checks.h"
#include "tesmar/registry/registry_batch.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/upload_file.h"

namespace {

using namespace tesmar;

// Status for a RegistryError or JournalError that reaches main. A UsageError gives kExitUsage
// instead.
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// Printed alone after a wrong command line; main also puts it in front of kHelp for the full help
// text.
constexpr const char* kUsage =
    "usage: tesmar-registry --lab LAB.ini --output FILE.xml [--values VALUES.csv]\n"
    "                       [--sticker NUMBER] [--pressure KPA] [--attach-protocol]\n"
    "                       RECORD.json...\n"
    "       tesmar-registry --journal [LOCATION] --lab LAB.ini --output FILE.xml\n"
    "                       [--values VALUES.csv] [--pressure KPA] [--attach-protocol]\n"
    "                       [FILTER...] [--resend]\n";

// The %FILTERS% marker must stay in this text: main looks it up and puts kFilterOptionsHelp in its
// place. Without it the lookup gives npos, and replace() throws before main's try block is
// entered.
constexpr const char* kHelp =
    "Writes the upload file of verification results for the national registry (import form\n"
    "of 2022-12-21) from verification record files. Every file is checked against the\n"
    "published schema before it is written, and written whole or not at all; nothing is\n"
    "written when any record or value is refused.\n"
    "\n"
    "  --lab LAB.ini       the laboratory's settings: the recorder's type number and\n"
    "                      modification, the cipher, the procedure, the metrologist, the owner,\n"
    "                      the validity, the default pressure, the marks and the instruments\n"
    "                      (see docs/registry.md)\n"
    "  --output FILE.xml   the upload file; a batch over 4,900,000 bytes is split into\n"
    "                      FILE-1.xml, FILE-2.xml ...\n"
    "  --values FILE.csv   per-verification values by serial number, separated by ';':\n"
    "                      columns serial, sticker, pressure\n"
    "  --sticker NUMBER    the sticker number (11 digits) when one record is given\n"
    "  --pressure KPA      atmospheric pressure in kPa (\"99,8\") for every record without one\n"
    "                      in the values file, instead of the lab's default\n"
    "  --attach-protocol   attach each result's protocol as PDF: the .pdf beside the record\n"
    "                      (the wizard writes it there), else printed from the record\n"
    "\n"
    "From the lab's journal instead of record files (see docs/journal.md):\n"
    "  --journal [LOCATION]  the journal (a SQLite file or a PostgreSQL connection string; else\n"
    "                      TESMAR_JOURNAL, else the user's own); takes the entries selected, by\n"
    "                      default every one waiting for the registry (neither confirmed as sent\n"
    "                      nor in an upload still waiting to be confirmed). Each file written is\n"
    "                      an upload the journal records, with the entries it carries, before\n"
    "                      the file appears; confirm it with tesmar-journal confirm --upload "
    "FILE.\n"
    "                      Owner, metrologist and sticker come from the entry (tesmar-journal\n"
    "                      set), the lab settings giving owner and metrologist otherwise. Upload\n"
    "                      files of an earlier run that the new ones would not replace, and a\n"
    "                      file that holds an upload still waiting to be confirmed, are refused,\n"
    "                      named, and nothing is written.\n"
    "  --resend            also the entries already confirmed as sent, and those in an upload\n"
    "                      that is neither confirmed nor withdrawn\n"
    "Filters:\n"
    "%FILTERS%"
    "\n"
    "Prints the files written. Exit status: 0 written, 1 a record or value refused or a file\n"
    "not written, 2 wrong command line.\n"
    "\n";

// What Parse hands to Run. Once Parse has returned, either journal is set and there are no records
// and no sticker, or journal is unset, at least one record is given and neither a filter nor
// --resend was.
struct Arguments {
    std::filesystem::path lab;
    std::filesystem::path output;
    std::optional<std::filesystem::path> values;
    RunValues run;
    bool attachProtocol = false;
    std::vector<std::filesystem::path> records;
    std::optional<std::string> journal;  // "" for the default location
    JournalFilter filter;
    // Notes that a filter option was taken, so that Parse can refuse filters given without
    // --journal.
    bool filtered = false;
    bool resend = false;
};

// Not derived from std::exception, so a handler has to name it. main does, and prints the message
// with the short usage.
struct UsageError {
    std::string message;
};

// A value given on the command line and refused by its check is a wrong command line.
template <typename Check>
std::string Checked(const std::string& option, const std::string& value, Check check) {
    // The check returns the text to keep or throws a RegistryError. Turning that into a UsageError
    // changes the exit status from 1 to 2 and adds the usage to the message.
    try {
        return check(option, value);
    } catch (const RegistryError& e) {
        throw UsageError{e.what()};
    }
}

// Reads the arguments in one pass, then checks which of them go together. A single-valued option
// given twice keeps its last value, while record files add up in the order given. The combinations
// are checked only after the loop, so options may come in any order.
Arguments Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so that the loop does not read it as an argument of its own.
        // With "--lab a.ini r.json", i goes from 0 to 1 here and the loop goes on with r.json at
        // 2. The value is taken whatever it looks like: "--output --resend" names a file
        // "--resend".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError{arg + " needs a value"};
            }
            return args[++i];
        };
        if (arg == "--lab") {
            parsed.lab = value();
        } else if (arg == "--output") {
            parsed.output = value();
        } else if (arg == "--values") {
            parsed.values = value();
        } else if (arg == "--sticker") {
            parsed.run.sticker = Checked(arg, value(), StickerNumber);
        } else if (arg == "--pressure") {
            parsed.run.pressure = Checked(arg, value(), PressureText);
        } else if (arg == "--attach-protocol") {
            parsed.attachProtocol = true;
        } else if (arg == "--journal") {
            // The location is optional, so the next argument is taken only if it does not start
            // with "--". "--journal --lab x.ini" leaves "" for the default location, while
            // "--journal a.json" takes a.json as the location, not as a record.
            parsed.journal = i + 1 < args.size() && !args[i + 1].starts_with("--") ? args[++i] : "";
        } else if (arg == "--resend") {
            parsed.resend = true;
        } else if (IsFilterOption(arg)) {
            try {
                // A missing value throws UsageError from value(), which passes the handler below
                // unchanged; only what the filter itself refuses needs converting.
                TakeFilterOption(arg, value(), parsed.filter);
                parsed.filtered = true;
            } catch (const OptionError& e) {
                throw UsageError{e.what()};
            }
        } else if (arg.starts_with("--")) {
            // Must come after the test for filter options, which start with "--" too. An argument
            // with a single dash gets past this and counts as a record file.
            throw UsageError{"unknown option \"" + arg + "\""};
        } else {
            parsed.records.emplace_back(arg);
        }
    }
    if (parsed.lab.empty()) {
        throw UsageError{"no lab settings given (--lab)"};
    }
    if (parsed.output.empty()) {
        throw UsageError{"no upload file given (--output)"};
    }
    // Journal mode ends its checks here, because those further down demand record files and refuse
    // the filters.
    if (parsed.journal) {
        if (!parsed.records.empty()) {
            throw UsageError{"record files and --journal do not go together"};
        }
        if (parsed.run.sticker) {
            throw UsageError{
                "--sticker is for a single record; set an entry's with tesmar-journal"};
        }
        return parsed;
    }
    if (parsed.resend || parsed.filtered) {
        throw UsageError{"the filters and --resend select journal entries; give --journal"};
    }
    if (parsed.records.empty()) {
        throw UsageError{"no record file given"};
    }
    // One sticker number belongs to one verification, so a batch cannot share the one from the
    // command line.
    if (parsed.run.sticker && parsed.records.size() != 1) {
        throw UsageError{"--sticker is for a single record; give a batch's stickers in --values"};
    }
    return parsed;
}

int RunFromJournal(const Arguments& args) {
    JournalUploadRequest request;
    request.filter = args.filter;
    request.resendConfirmed = args.resend;
    request.run = args.run;
    request.output = args.output;
    request.today = DayText(SystemClock().Now());
    // Declared outside the if so that it lives until the function returns, and so is still there
    // while WriteUploadFromJournal has protocols rendered. Without --attach-protocol it is never
    // created.
    std::optional<OffscreenGui> gui;
    if (args.attachProtocol) {
        gui.emplace();
        request.attachProtocol = ProtocolPdf;
    }
    // The settings and values are loaded before the journal is opened. If either is refused, the
    // exception leaves here before any unfinished upload has been withdrawn.
    const LabSettings lab = LoadLabSettings(args.lab);
    if (args.values) {
        request.values = LoadVerificationValues(*args.values);
    }
    const auto journal =
        OpenJournal(ToolJournalLocation(args.journal->empty() ? std::nullopt : args.journal));
    // Rows a listing left out because they cannot be read are named, whatever else happens.
    const auto nameSkipped = [&journal] {
        for (const std::string& row : journal->SkippedRows()) {
            std::cerr << "tesmar-registry: skipped " << row << "\n";
        }
    };
    // An earlier run cut short before its file appeared is named whatever this one does.
    for (const Upload& upload : SettleUnfinishedUploads(*journal, request.bench)) {
        // These uploads are settled before WriteUploadFromJournal runs, so the entries given back
        // are waiting again when this run makes its selection.
        std::cerr << "tesmar-registry: upload " << upload.id << " (" << upload.file << " of "
                  << upload.writtenOn << ") was recorded, but its file never appeared: "
                  << "withdrawn, its " << upload.entries.size()
                  << " entries wait for the registry again\n";
    }
    JournalUploadReport report;
    try {
        report = WriteUploadFromJournal(*journal, lab, request);
    } catch (...) {
        // Needed here as well as after the try block, since the rethrow skips that call. The
        // exception goes on unchanged, and main picks the exit status by its type.
        nameSkipped();
        throw;
    }
    nameSkipped();
    for (const HeldUpload& held : report.held) {
        // Without an upload id there is nothing to name but the file and its day, so the operator
        // is pointed to the entries' own ids for confirming.
        if (held.id.empty()) {
            std::cerr << "tesmar-registry: " << held.entries << " entries are in " << held.file
                      << " of " << held.writtenOn
                      << " (marked before uploads were recorded), not confirmed: not written "
                         "again (confirm them by id, or --resend writes them anyway)\n";
        } else {
            std::cerr << "tesmar-registry: " << held.entries << " entries are in upload " << held.id
                      << " (" << held.file << " of " << held.writtenOn
                      << "), neither confirmed nor withdrawn: not written again (--resend "
                         "writes them anyway)\n";
        }
    }
    // written and uploads run in parallel: uploads[i] is the id for the file written[i]. Only the
    // file names go to standard output; the remarks go to standard error, so a script can read the
    // list of files as it is.
    for (std::size_t i = 0; i < report.written.size(); ++i) {
        std::cout << report.written[i].string() << "\n";
        std::cerr << "tesmar-registry: " << report.written[i].string() << " is upload "
                  << report.uploads[i] << "; once uploaded: tesmar-journal confirm --upload "
                  << report.written[i].string() << "\n";
    }
    if (report.withoutResult > 0) {
        std::cerr << "tesmar-registry: " << report.withoutResult
                  << " selected entries have no result to publish (climate out of range)\n";
    }
    // Finding nothing to write is not a failure: the run still returns EXIT_SUCCESS, with no file
    // name on standard output.
    if (report.written.empty()) {
        std::cerr << "tesmar-registry: nothing written: no selected entry waits for the registry\n";
    }
    return EXIT_SUCCESS;
}

// Hands over to RunFromJournal when a journal was asked for. Otherwise it builds every document in
// memory from the record files first and only then writes them, so a refused record or value stops
// the run before the first file.
int Run(const Arguments& args) {
    if (args.journal) {
        return RunFromJournal(args);
    }
    std::vector<std::string> documents;
    std::optional<OffscreenGui> gui;
    // Stays default-constructed without --attach-protocol and is passed to BatchResults either
    // way.
    PdfRenderer attachProtocol;
    if (args.attachProtocol) {
        gui.emplace();
        attachProtocol = ProtocolPdf;
    }
    // Covers loading and building only, where "nothing written" is bound to be true.
    // WriteUploadFiles stays outside, so an error from it reaches main without that claim.
    try {
        const LabSettings lab = LoadLabSettings(args.lab);
        const ValuesBySerial values =
            args.values ? LoadVerificationValues(*args.values) : ValuesBySerial{};
        documents =
            UploadDocuments(BatchResults(args.records, lab, values, args.run, attachProtocol));
    } catch (const RegistryError& e) {
        throw RegistryError(std::string("nothing written:\n") + e.what());
    }
    for (const std::filesystem::path& file : WriteUploadFiles(documents, args.output)) {
        std::cout << file.string() << "\n";
    }
    return EXIT_SUCCESS;
}

}  // namespace

// Assembles the help, answers a request for help or version, then parses and runs, turning each of
// the three error types into a message and an exit status.
int main(int argc, char** argv) {
    std::string usage = std::string(kUsage) + "\n" + kHelp;
    // 9 is the length of "%FILTERS%"; it has to change along with the marker.
    usage.replace(usage.find("%FILTERS%"), 9, kFilterOptionsHelp);
    // Comes before Parse, which would otherwise refuse a bare request for help because --lab is
    // missing.
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, usage.c_str())) {
        return *answered;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return Run(Parse(args));
    } catch (const UsageError& e) {
        // Shows kUsage rather than the full help, so the message above it stays in view.
        std::cerr << "tesmar-registry: " << e.message << "\n" << kUsage;
        return kExitUsage;
    } catch (const RegistryError& e) {
        std::cerr << "tesmar-registry: " << e.what() << "\n";
        return kExitRefused;
    } catch (const JournalError& e) {
        std::cerr << "tesmar-registry: nothing written: " << e.what() << "\n";
        return kExitRefused;
    }
}
