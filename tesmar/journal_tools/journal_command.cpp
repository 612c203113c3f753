/*
 * Runs one command line against the lab's verification journal and reports to an output and an
 * error stream. RunJournalCommand strips --journal from the arguments, checks the command name,
 * opens the journal and hands the remaining words to Command, whose table maps the name to a
 * method. It deals with init and queue earlier, because one opens the journal in its own way and
 * the other needs none. The methods take their words off a shared Words object and finish parsing
 * before they change the journal. Failures travel as exceptions, which RunJournalCommand turns
 * into messages and a status.
 */
#include "tesmar/journal_tools/journal_command.h"

#include <functional>
#include <map>
#include <optional>

#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_queue.h"
#include "tesmar/journal_tools/csv_table.h"
#include "tesmar/journal_tools/entry_columns.h"
#include "tesmar/journal_tools/filter_options.h"
#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/journal_tools/journal_upload.h"
#include "tesmar/journal_tools/protocol_copy.h"
#include "tesmar/journal_tools/protocol_import.h"
#include "tesmar/journal_tools/registry_details.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/registry/field_checks.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {

std::string JournalCommandUsage() {
    // The first literal is wrapped in a std::string because two plain literals cannot be joined
    // with +. The filter lines come from kFilterOptionsHelp, so the help follows the text kept
    // beside the filter options.
    return std::string(
               "usage: tesmar-journal [--journal LOCATION] COMMAND [ARGUMENTS]\n"
               "\n"
               "The lab's journal of verifications: every finished verification with its record "
               "and\n"
               "protocol, and where it stands with the national registry.\n"
               "\n"
               "Commands:\n"
               "  list [FILTER...]          the entries selected, oldest first\n"
               "  show ID                   one entry in full\n"
               "  open ID                   its protocol in the desktop's viewer\n"
               "  set ID [--metrologist NAME] [--owner OWNER] [--sticker NUMBER]\n"
               "                            the details the registry needs (an empty text clears "
               "one)\n"
               "  confirm --upload FILE     the upload FILE is confirmed as taken by the "
               "registry:\n"
               "                            exactly the entries this very file carries (the\n"
               "                            journal knows its bytes) become sent\n"
               "  confirm ID...             entries in an upload file confirmed as sent\n"
               "  unconfirm --upload FILE | unconfirm --upload-id UPLOAD\n"
               "                            the upload is withdrawn: the entries it holds go back\n"
               "                            to not sent and are written again by the next run\n"
               "  unconfirm ID...           entries returned to not sent\n"
               "  uploads                   every upload file written from the journal: its id,\n"
               "                            day, state, results, bench and path\n"
               "  due --lab LAB.ini [--days N] [--today YYYY-MM-DD]\n"
               "                            recorders due for verification in the next N days "
               "(30),\n"
               "                            overdue first; the interval is the lab's "
               "validity_months\n"
               "  import [--bench NAME] FOLDER...\n"
               "                            final protocols (.htm) with their records (.json) "
               "beside them,\n"
               "                            from the folders and below; what is there already is "
               "kept\n"
               "  export [FILTER...] [--output FILE.csv]\n"
               "                            the entries selected as a table separated by ';'\n"
               "  init                      make a new SQLite journal at LOCATION (any other file\n"
               "                            that is not there is refused, not made), or the\n"
               "                            tables of a new PostgreSQL journal\n"
               "  queue                     the finished verifications of this user waiting for a\n"
               "                            journal: which journal each is for, and why a\n"
               "                            journal refused it\n"
               "\n"
               "ID is an entry's id as listed, or its first characters when no other entry starts "
               "so.\n"
               "\n"
               "Filters:\n") +
           kFilterOptionsHelp +
           "\n"
           "Where the journal is:\n"
           "  --journal LOCATION  a SQLite file, or a PostgreSQL connection string (key=value "
           "words or\n"
           "                      a postgresql:// URI; the password from ~/.pgpass or a service "
           "file);\n"
           "                      else TESMAR_JOURNAL, else the wizard's journal setting, else\n"
           "                      journal.sqlite in the user's data folder (made there when it\n"
           "                      is not there yet)\n";
}

namespace {

// A command line that cannot be understood. RunJournalCommand prints the message followed by the
// whole usage and returns kJournalCommandUsage. The type has no standard base class, so a handler
// for std::exception would not catch it.
struct UsageError {
    std::string message;
};

// A refusal the user can act on; the message says what to do.
struct Refusal {
    // Printed without the usage text, and the status stays kJournalCommandFailed.
    std::string message;
};

// The command's own words after the command name, taken one by one.
class Words {
public:
    explicit Words(std::vector<std::string> words) : words_(std::move(words)) {}
    bool Empty() const { return next_ == words_.size(); }
    // Peek and Take do not check for the end, so a caller has to ask Empty first.
    const std::string& Peek() const { return words_[next_]; }
    std::string Take() { return words_[next_++]; }
    // Takes the next word whatever it looks like: an empty text or a word starting with "--"
    // counts as a value. Only the end of the words is refused.
    std::string ValueOf(const std::string& option) {
        if (Empty()) {
            throw UsageError{option + " needs a value"};
        }
        return Take();
    }

private:
    std::vector<std::string> words_;
    // Index of the first word not yet taken; it equals the size of words_ once all are used.
    std::size_t next_ = 0;
};

// Carries what the commands share: the open journal, the output, the opener for protocols and the
// clock. All four are held by reference and have to outlive the object. The methods return
// nothing; one that cannot do its work throws.
class Command {
public:
    Command(Journal& journal, std::ostream& out, ShellOpener& opener, const Clock& clock)
        : journal_(journal), out_(out), opener_(opener), clock_(clock) {}

    // The name has to be a key of Commands(), as the lookup is used without a check;
    // RunJournalCommand tests this before it opens the journal. Reaching the end means success,
    // since failures leave as exceptions.
    int Run(const std::string& name, Words words) {
        const auto it = Commands().find(name);
        (this->*it->second)(words);
        return 0;
    }

    using Runner = void (Command::*)(Words&);
    // Static and public so that a name can be checked before there is a journal to build a Command
    // with. A new command needs a row here and its lines in JournalCommandUsage; init and queue
    // are absent because RunJournalCommand handles them itself.
    static const std::map<std::string, Runner>& Commands() {
        static const std::map<std::string, Runner> commands{
            {"list", &Command::List},       {"show", &Command::Show},
            {"open", &Command::Open},       {"set", &Command::Set},
            {"confirm", &Command::Confirm}, {"unconfirm", &Command::Unconfirm},
            {"due", &Command::Due},         {"import", &Command::Import},
            {"export", &Command::Export},   {"uploads", &Command::Uploads}};
        return commands;
    }

private:
    // Reads all the words into one filter. A word that is no filter option goes to the callback,
    // which returns true if it used the word and may take that word's value off the same Words. No
    // words at all leave the default filter.
    static JournalFilter Filter(Words& words,
                                const std::function<bool(const std::string&)>& other) {
        JournalFilter filter;
        while (!words.Empty()) {
            const std::string word = words.Take();
            if (IsFilterOption(word)) {
                TakeFilterOption(word, words.ValueOf(word), filter);
            } else if (!other(word)) {
                throw UsageError{"unexpected \"" + word + "\""};
            }
        }
        return filter;
    }

    // The one entry an id or the start of one names.
    JournalEntry Entry(const std::string& id) {
        // An empty text is the start of every id, so it would match the whole journal below.
        if (id.empty()) {
            throw UsageError{"no entry given"};
        }
        // A complete id is answered directly, without going through the list of all entries.
        if (auto entry = journal_.Get(id)) {
            return *entry;
        }
        std::vector<std::string> matches;
        // With entries 3fa1 and 3fb2, "3f" matches both and is refused, while "3fa" names the
        // first.
        for (const JournalEntry& listed : journal_.Find({})) {
            if (listed.id.starts_with(id)) {
                matches.push_back(listed.id);
            }
        }
        if (matches.empty()) {
            throw Refusal{"no entry " + id};
        }
        if (matches.size() > 1) {
            throw Refusal{"more than one entry starts with " + id + "; give more of its id"};
        }
        return *journal_.Get(matches.front());
    }

    // For commands that take exactly one word: none and more than one are both usage errors. The
    // text in what completes the message, so "entry" gives "no entry given".
    static std::string OneWord(Words& words, const std::string& what) {
        if (words.Empty()) {
            throw UsageError{"no " + what + " given"};
        }
        std::string word = words.Take();
        if (!words.Empty()) {
            throw UsageError{"unexpected \"" + words.Take() + "\""};
        }
        return word;
    }

    void List(Words& words) {
        // The callback refuses every word, so list accepts filter options and nothing else.
        for (const JournalEntry& entry :
             journal_.Find(Filter(words, [](auto&) { return false; }))) {
            // Twelve characters keep the line short, and Entry accepts the start of an id, so the
            // listed form can be typed back as long as no other entry shares it.
            out_ << entry.id.substr(0, 12) << "  " << MomentText(entry.verifiedAt) << "  "
                 << SerialText(entry.serialNumber) << "  " << KindWord(entry.kind) << "  "
                 << VerdictWord(entry.verdict) << "  " << entry.bench << "  "
                 << RegistryStatusText(entry.registry);
            // The run comes last and only where there is one, so the fields before it keep their
            // order on every line.
            if (entry.run) {
                out_ << "  run " << EntryCell(entry, EntryColumn::Run);
            }
            out_ << "\n";
        }
    }

    void Show(Words& words) {
        const JournalEntry entry = Entry(OneWord(words, "entry"));
        // Walks all the columns by number, including Run, which EntryTable leaves out of the
        // export.
        for (int c = 0; c < kEntryColumnCount; ++c) {
            const auto column = static_cast<EntryColumn>(c);
            if (column == EntryColumn::Run && !entry.run) {
                continue;  // a recorder verified alone is shown as it always was
            }
            out_ << EntryColumnTitle(column) << ": " << EntryCell(entry, column) << "\n";
        }
        // What follows has no EntryColumn and therefore appears only here, not in the export.
        out_ << "protocol: " << entry.protocolName << "\n";
        if (entry.replaces) {
            out_ << "replaces: " << *entry.replaces << "\n";
        }
        if (!entry.registry.uploadId.empty()) {
            out_ << "upload: " << entry.registry.uploadId << "\n";
        }
    }

    void Open(Words& words) {
        const JournalEntry entry = Entry(OneWord(words, "entry"));
        const auto file = OpenProtocolCopy(entry, opener_);
        if (!file) {
            // The copy's path is printed only after the opening succeeded; a failure gives this
            // refusal and no output.
            throw Refusal{"the protocol of " + entry.id.substr(0, 12) +
                          " could not be opened (is xdg-open installed?)"};
        }
        out_ << file->string() << "\n";
    }

    void Set(Words& words) {
        const std::string given = words.Empty() ? "" : words.Take();
        // The id has to come first. A leading word with "--" is an option, which means the id was
        // left out.
        if (given.empty() || given.starts_with("--")) {
            throw UsageError{"no entry given"};
        }
        RegistryDetailsChange change;
        while (!words.Empty()) {
            const std::string option = words.Take();
            // The value is taken before the option is recognised, so an unknown option at the very
            // end is reported as needing a value. A repeated option keeps its last value.
            const std::string value = words.ValueOf(option);
            if (option == "--metrologist") {
                change.metrologist = value;
            } else if (option == "--owner") {
                change.owner = value;
            } else if (option == "--sticker") {
                change.sticker = value;
            } else {
                throw UsageError{"unknown option \"" + option + "\""};
            }
        }
        if (change.Empty()) {
            throw UsageError{"nothing to set (--metrologist, --owner, --sticker)"};
        }
        try {
            // The details are checked before the entry is looked up or the journal changed. A
            // RegistryError from this check is the fault of the typed values, so it becomes a
            // usage error; one that leaves a command unconverted is printed without the usage.
            CheckRegistryDetails(change);
        } catch (const RegistryError& e) {
            throw UsageError{e.what()};
        }
        SetRegistryDetails(journal_, {Entry(given).id}, change);
    }

    // The entries a confirm or unconfirm names by id.
    std::vector<std::string> EntryIds(Words& words) {
        std::vector<std::string> ids;
        while (!words.Empty()) {
            const std::string word = words.Take();
            if (word.starts_with("--")) {
                // The callers handle the upload options only as the first word; one that turns up
                // among ids ends here rather than being looked up as an id.
                throw UsageError{"--upload FILE or --upload-id ID stands alone"};
            }
            ids.push_back(Entry(word).id);
        }
        if (ids.empty()) {
            throw UsageError{"no entry given (IDs, --upload FILE or --upload-id ID)"};
        }
        return ids;
    }

    // Only the last part of the recorded path is shown: upload U1 written to out/a.xml reads
    // "upload U1 (a.xml of ...)", with the day it was written at the end.
    static std::string UploadName(const Upload& upload) {
        return "upload " + upload.id + " (" +
               std::filesystem::path(upload.file).filename().string() + " of " + upload.writtenOn +
               ")";
    }

    // The uploads whose file had exactly the bytes of the file given: the file itself says what
    // was sent, whatever its name, folder or date.
    std::vector<Upload> UploadsOf(const std::string& file) {
        std::error_code error;
        // The overload with an error code does not throw, so a path that cannot be examined is
        // refused like a missing one. A folder is refused too.
        if (!std::filesystem::is_regular_file(file, error)) {
            throw Refusal{file + ": no such file"};
        }
        // Several uploads can match one file, so the callers work through a list; it is never
        // empty when this method returns.
        std::vector<Upload> uploads = UploadsOfFile(journal_, file);
        if (uploads.empty()) {
            throw Refusal{file +
                          ": no upload of this journal holds exactly this file, so nothing is "
                          "changed. A file changed after it was written (opened and saved again, "
                          "say) is no longer the one recorded; entries marked before uploads "
                          "were recorded are confirmed by id"};
        }
        return uploads;
    }

    // The id has to be given in full here; unlike Entry, this does not accept the start of one.
    Upload UploadWithId(const std::string& id) {
        for (const Upload& upload : journal_.Uploads()) {
            if (upload.id == id) {
                return upload;
            }
        }
        throw Refusal{"no upload " + id};
    }

    // How many entries an upload holds now (those since put into another upload are not its).
    std::size_t HeldBy(const Upload& upload) {
        // Counts from the entries as they stand now, not from the upload's own list. If an upload
        // was written with 5 entries and 2 have since gone into another, this gives 3.
        std::size_t held = 0;
        for (const JournalEntry& entry : journal_.Find({})) {
            held += entry.registry.uploadId == upload.id ? 1 : 0;
        }
        return held;
    }

    void Confirm(Words& words) {
        // The two forms do not mix: --upload with one file and nothing after it, or a list of
        // entry ids.
        if (!words.Empty() && words.Peek() == "--upload") {
            words.Take();
            const std::string file = words.ValueOf("--upload");
            NoMore(words);
            std::vector<UploadConfirmation> done;
            try {
                done = ConfirmUploadFile(journal_, file);
            } catch (const UploadFileRefusal& refusal) {
                // A withdrawn upload gets its own message, because the file is known to the
                // journal and UploadsOf would find nothing wrong with it.
                if (refusal.problem == UploadFileProblem::Withdrawn) {
                    throw Refusal{file +
                                  " is a withdrawn upload: its entries went back to not sent and "
                                  "are written again by the next run; nothing confirmed"};
                }
                // Called for its exceptions, not its result: a missing file or one that matches no
                // upload leaves from here with a precise message. The general refusal below is
                // reached only when the file does match.
                UploadsOf(file);  // names what is wrong with the file
                throw Refusal{file + ": nothing confirmed"};
            }
            // One file may stand for several uploads, and each gets its own line; those confirmed
            // before are reported but do not make the command fail.
            for (const auto& [upload, already] : done) {
                if (already) {
                    out_ << UploadName(upload) << ": already confirmed\n";
                    continue;
                }
                out_ << UploadName(upload) << ": " << upload.entries.size()
                     << (upload.entries.size() == 1 ? " entry" : " entries")
                     << " confirmed as sent\n";
            }
            return;
        }
        const std::vector<std::string> ids = EntryIds(words);
        // All entries are checked before the first is confirmed, so a single one that is not in an
        // upload file stops the command with nothing changed.
        for (const std::string& id : ids) {
            if (journal_.Get(id)->registry.state == RegistryState::NotSent) {
                throw Refusal{"entry " + id.substr(0, 12) +
                              " is in no upload file; write one with tesmar-registry --journal "
                              "first"};
            }
        }
        journal_.ConfirmSent(ids);
        out_ << ids.size() << (ids.size() == 1 ? " entry" : " entries") << " confirmed as sent\n";
    }

    void Withdraw(const Upload& upload) {
        // Counted before the withdrawal, because HeldBy reads the current state of the entries and
        // the withdrawal changes it.
        const std::size_t held = HeldBy(upload);
        journal_.WithdrawUpload(upload.id);
        out_ << UploadName(upload) << " withdrawn: " << held << (held == 1 ? " entry" : " entries")
             << " returned to not sent\n";
    }

    // Takes back uploads or single entries. The upload options have to be the first word and stand
    // with one value alone; otherwise the words are read as entry ids.
    void Unconfirm(Words& words) {
        if (!words.Empty() && (words.Peek() == "--upload" || words.Peek() == "--upload-id")) {
            const std::string option = words.Take();
            const std::string value = words.ValueOf(option);
            NoMore(words);
            // Both options lead to a list, so the loop below serves a file that matches several
            // uploads as well as a single upload id.
            const std::vector<Upload> uploads =
                option == "--upload" ? UploadsOf(value) : std::vector{UploadWithId(value)};
            bool done = false;
            for (const Upload& upload : uploads) {
                // Uploads already withdrawn are passed over. If the file matches two and one was
                // withdrawn earlier, only the other is reported; the message after the loop
                // appears when none was left to withdraw.
                if (upload.state != UploadState::Withdrawn) {
                    Withdraw(upload);
                    done = true;
                }
            }
            if (!done) {
                out_ << value << ": already withdrawn\n";
            }
            return;
        }
        const std::vector<std::string> ids = EntryIds(words);
        // Unlike Confirm, this does not look at the state of the entries first; the ids go to the
        // journal as resolved.
        journal_.ReturnToNotSent(ids);
        out_ << ids.size() << (ids.size() == 1 ? " entry" : " entries")
             << " returned to not sent\n";
    }

    // Every upload the journal records, newest first.
    void Uploads(Words& words) {
        NoMore(words);
        // Indexed by the numeric value of UploadState, so the words have to keep the order of that
        // enum, and a state added there needs its word here.
        static constexpr const char* kStates[] = {"recorded", "written", "confirmed", "withdrawn"};
        for (const Upload& upload : journal_.Uploads()) {
            out_ << upload.id << "  " << upload.writtenOn << "  "
                 << kStates[static_cast<int>(upload.state)] << "  " << upload.entries.size()
                 << (upload.entries.size() == 1 ? " result" : " results") << "  " << upload.bench
                 << "  " << upload.file << "\n";
        }
    }

    static void NoMore(Words& words) {
        if (!words.Empty()) {
            throw UsageError{"unexpected \"" + words.Take() + "\""};
        }
    }

    void Due(Words& words) {
        std::optional<std::filesystem::path> lab;
        // The defaults hold unless an option replaces them: 30 days ahead, counted from the
        // clock's present day. The lab settings have no default.
        int days = 30;
        LocalTime today = clock_.Now();
        while (!words.Empty()) {
            const std::string option = words.Take();
            const std::string value = words.ValueOf(option);
            if (option == "--lab") {
                lab = value;
            } else if (option == "--days") {
                try {
                    // WholeNumber gets the bounds 0 and 3650. Its RegistryError is turned into a
                    // usage error because the number was typed on the command line.
                    days = WholeNumber(option, value, 0, 3650);
                } catch (const RegistryError& e) {
                    throw UsageError{e.what()};
                }
            } else if (option == "--today") {
                const auto day = ParseDay(value);
                if (!day) {
                    throw UsageError{option + ": \"" + value + "\" is not a day as YYYY-MM-DD"};
                }
                today = *day;
            } else {
                throw UsageError{"unknown option \"" + option + "\""};
            }
        }
        // Checked after all options are read, so --lab may stand anywhere among them.
        if (!lab) {
            throw UsageError{"no lab settings given (--lab): they hold the interval"};
        }
        const int months = LoadLabSettings(*lab).validityMonths;
        const std::string todayText = DayText(today);
        for (const DueEntry& due : journal_.DueList(months, today, days)) {
            const std::string dueText = DayText(due.dueDate);
            // The days are compared as text, which leaves out the time of day the clock gives. A
            // recorder due today has equal texts and is shown as "due"; only an earlier day is
            // "overdue".
            out_ << dueText << "  " << SerialText(due.entry.serialNumber) << "  "
                 << (dueText < todayText ? "overdue" : "due") << "  verified "
                 << DayText(due.entry.verifiedAt) << "  " << due.entry.id.substr(0, 12) << "\n";
        }
    }

    void Import(Words& words) {
        BenchIdentity bench = ThisBench();
        std::vector<std::filesystem::path> folders;
        while (!words.Empty()) {
            const std::string word = words.Take();
            if (word == "--bench") {
                // Replaces the bench name alone; whatever else ThisBench filled in stays.
                bench.bench = words.ValueOf(word);
            } else if (word.starts_with("--")) {
                throw UsageError{"unknown option \"" + word + "\""};
            } else {
                folders.emplace_back(word);
            }
        }
        if (folders.empty()) {
            throw UsageError{"no folder given"};
        }
        ProtocolImport import(journal_, ScanProtocolFolders(folders), bench);
        // The import advances in steps, and its report is read only after the last one.
        while (!import.Done()) {
            import.Step();
        }
        const ImportReport& report = import.Report();
        out_ << report.added << " added, " << report.alreadyThere << " already in the journal, "
             << report.refused.size() << " not taken\n";
        for (const std::string& refused : report.refused) {
            out_ << "  " << refused << "\n";
        }
        // The counts and the list are printed before this, so the user sees what was added even
        // though the command ends with a failure status. One refused file is enough for that.
        if (!report.refused.empty()) {
            throw Refusal{"some files were not taken (listed above)"};
        }
    }

    void Export(Words& words) {
        std::optional<std::filesystem::path> output;
        // The callback takes the file name off the same Words that Filter is reading, which is why
        // it captures them by reference. This lets --output stand before, between or after the
        // filters.
        const JournalFilter filter = Filter(words, [&](const std::string& word) {
            if (word != "--output") {
                return false;
            }
            output = words.ValueOf(word);
            return true;
        });
        // The whole table is built before any output, so a journal that fails while being read
        // leaves an existing output file untouched.
        const std::string table = CsvTable(EntryTable(journal_.Find(filter)));
        if (!output) {
            out_ << table;
        } else if (!ReplaceFileContents(*output, table)) {
            throw Refusal{output->string() + ": cannot be written"};
        }
    }

    Journal& journal_;
    std::ostream& out_;
    ShellOpener& opener_;
    const Clock& clock_;
};

// Does for init and queue what NoMore does inside Command; it works on its own copy of the words.
void NoMoreWords(Words words) {
    if (!words.Empty()) {
        throw UsageError{"unexpected \"" + words.Take() + "\""};
    }
}

// Makes the journal a location names: a SQLite file only here (a mistyped path anywhere else is
// refused rather than made), the tables of a PostgreSQL journal as any first start would.
void Init(JournalLocation where, Words words, std::ostream& out) {
    NoMoreWords(std::move(words));
    std::error_code error;
    // Asked before the journal is opened, since opening creates the file and the answer would then
    // be yes every time. It stays false for PostgreSQL, and a path that cannot be examined counts
    // as not there.
    const bool there =
        where.kind == JournalLocation::Kind::SQLite && std::filesystem::exists(where.target, error);
    where.createIfMissing = true;
    // Opening is the whole work: it makes what is missing, and the returned journal is dropped at
    // once. The flag set above changes only this function's copy of the location.
    OpenJournal(where);
    // For PostgreSQL nothing has been found out about an earlier journal, so the message says only
    // that it is ready.
    out << DisplayedJournalLocation(where)
        << (where.kind == JournalLocation::Kind::PostgreSQL ? ": journal ready\n"
            : there                                         ? ": journal already there\n"
                                                            : ": journal created\n");
}

// The entries of this user's queue: which journal each waits for, and why one refused it.
void ListQueue(Words words, std::ostream& out) {
    NoMoreWords(std::move(words));
    const std::vector<QueuedEntry> waiting = JournalQueue(DefaultJournalQueueFolder()).List();
    if (waiting.empty()) {
        out << "nothing waits for a journal\n";
    }
    for (const QueuedEntry& queued : waiting) {
        // A file that cannot be read is named and the listing goes on with the next; the queue is
        // not changed.
        if (!queued.entry) {
            out << queued.file.string() << ": cannot be read; left where it is\n";
            continue;
        }
        // The id is worked out from the record and cut to 12 characters, as in the listing of the
        // journal. An empty journal name means the entry is not tied to a particular one.
        out << JournalEntryId(queued.entry->record).substr(0, 12) << "  "
            << MomentText(queued.entry->verifiedAt) << "  "
            << SerialText(queued.entry->serialNumber) << "  for "
            << (queued.journal.empty() ? std::string("any journal") : queued.journal) << "  "
            << (queued.refusal ? "refused: " + *queued.refusal : std::string("waiting")) << "\n";
    }
}

}  // namespace

int RunJournalCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err, ShellOpener& opener, const Clock& clock,
                      const std::optional<std::string>& journalSetting) {
    // Declared outside the try block so that the skipped rows can still be read after a command
    // has failed. It stays null when the failure came before the journal was opened.
    std::unique_ptr<Journal> journal;
    // Failure is the starting value: the handlers that only print a message fall through with it,
    // and a completed command replaces it.
    int status = kJournalCommandFailed;
    try {
        std::optional<std::string> location;
        std::vector<std::string> words;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            // Accepted before or after the command name, and the last one given wins. From "list
            // --journal a.sqlite --bench B1" the words left are list, --bench and B1.
            if (arguments[i] == "--journal") {
                if (i + 1 == arguments.size()) {
                    throw UsageError{"--journal needs a value"};
                }
                location = arguments[++i];
            } else {
                words.push_back(arguments[i]);
            }
        }
        if (words.empty()) {
            throw UsageError{"no command given"};
        }
        const std::string name = words.front();
        words.erase(words.begin());
        // Checked before a location is chosen or opened, so a mistyped command does not touch a
        // journal.
        if (name != "init" && name != "queue" && !Command::Commands().contains(name)) {
            throw UsageError{"unknown command \"" + name + "\""};
        }
        // Handled before the location is chosen, so the queue can be listed when no journal can be
        // reached.
        if (name == "queue") {
            ListQueue(Words(std::move(words)), out);
            return 0;
        }
        const JournalLocation where = ChooseJournalLocation(location, journalSetting);
        // Has to come before the general opening below, because Init sets createIfMissing and
        // reports whether the file was there.
        if (name == "init") {
            Init(where, Words(std::move(words)), out);
            return 0;
        }
        journal = OpenJournal(where);
        // The status changes only if Run returns; an exception leaves it at failure.
        status = Command(*journal, out, opener, clock).Run(name, Words(std::move(words)));
    } catch (const UsageError& e) {
        err << "tesmar-journal: " << e.message << "\n" << JournalCommandUsage();
        // Usage errors return at once, without the list of skipped rows that follows the other
        // failures.
        return kJournalCommandUsage;
    } catch (const OptionError& e) {
        err << "tesmar-journal: " << e.what() << "\n" << JournalCommandUsage();
        return kJournalCommandUsage;
    } catch (const Refusal& e) {
        err << "tesmar-journal: " << e.message << "\n";
    } catch (const JournalError& e) {
        err << "tesmar-journal: " << e.what() << "\n";
    } catch (const RegistryError& e) {
        err << "tesmar-journal: " << e.what() << "\n";
    }
    // Rows a listing left out because they cannot be read are named, never passed over in
    // silence.
    if (journal) {
        // Naming skipped rows does not alter the status: a listing that left some out still
        // returns 0.
        for (const std::string& row : journal->SkippedRows()) {
            err << "tesmar-journal: skipped " << row << "\n";
        }
    }
    return status;
}

}  // namespace tesmar
