#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// The protocol's conclusion. A verification whose climate check failed did not take place and
// has no verdict on the recorder.
enum class Verdict { Passed, Failed, NoResult };

// Where an entry stands with the national registry.
enum class RegistryState { NotSent, InUploadFile, ConfirmedSent };

struct RegistryStatus {
    RegistryState state = RegistryState::NotSent;
    std::string uploadFile;  // InUploadFile and ConfirmedSent: the upload file's name
    std::string uploadDate;  // InUploadFile and ConfirmedSent: YYYY-MM-DD the file was written
    // The upload (Upload::id) that holds the entry; empty for one marked by MarkInUploadFile
    // (before uploads were recorded).
    std::string uploadId = {};

    bool operator==(const RegistryStatus&) const = default;
};

// Where an upload file stands. Recorded: the journal holds it, its file is not yet known to have
// been published (the run that writes it may still be at work, or was cut short); Written: its
// file was published; Confirmed: the registry took it; Withdrawn: it will not be (or was not)
// uploaded, and its entries went back to not sent.
enum class UploadState { Recorded, Written, Confirmed, Withdrawn };

// One upload file as the journal records it before the file is published: the entries it
// carries, and the SHA-256 of its exact bytes, by which the file itself is recognised later.
struct Upload {
    std::string id;    // 16 hex digits, made by the journal
    std::string file;  // the path it was written to, as the lab named it
    std::string sha256;
    std::string writtenOn;  // YYYY-MM-DD
    std::string bench;      // the computer that wrote it (the path is that computer's)
    UploadState state = UploadState::Recorded;
    std::vector<std::string> entries;  // ids, in the file's order

    bool operator==(const Upload&) const = default;
};

// An upload file a run is about to publish.
struct NewUpload {
    std::string file;
    std::string sha256;
    std::vector<std::string> entries;
};

// Where a verification stood in a run of the bench with several recorders: the run's id, which
// every entry of that run shares, and the recorder's position on the bench. A verification of
// one recorder alone has none.
struct BenchRunPlace {
    std::string runId;  // made by NewBenchRunId; at most kMostRunIdCharacters
    int position = 0;   // 1..kMostBenchPositions

    bool operator==(const BenchRunPlace&) const = default;
};

inline constexpr int kMostBenchPositions = 8;
inline constexpr std::size_t kMostRunIdCharacters = 64;

// A new run's id: 16 random hex digits, so that benches sharing a journal never make the same one.
std::string NewBenchRunId();

// A finished verification as Finish (or an import) hands it to the journal. Its id is the
// content hash of `record`, so the same verification offered twice is one entry.
struct NewJournalEntry {
    std::string record;        // the record file's JSON, byte for byte as written
    std::string protocol;      // the final protocol's bytes as written (Windows-1251 HTML)
    std::string protocolName;  // the protocol's file name, e.g. for opening a copy of it
    int serialNumber = -1;
    VerificationKind kind = VerificationKind::Primary;
    LocalTime verifiedAt;  // the protocol's moment
    Verdict verdict = Verdict::NoResult;
    std::string bench;                    // the bench (computer) that ran the verification
    std::string loggedInAs;               // the person logged in to the computer
    std::optional<std::string> replaces;  // a correction names the id of the entry it corrects
    std::optional<BenchRunPlace> run = std::nullopt;  // a run of several recorders only
    // A run of the simulator ("imitator"): every reading made up. Never enters a journal.
    bool simulated = false;
};

// One entry of the journal. The record and the protocol never change once added; the details
// below `replaces` are set later.
struct JournalEntry {
    std::string id;        // lowercase hex SHA-256 of `record`
    std::string record;    // filled by Journal::Get only; empty in a Find listing
    std::string protocol;  // filled by Journal::Get only; empty in a Find listing
    std::string protocolName;
    int serialNumber = -1;
    VerificationKind kind = VerificationKind::Primary;
    LocalTime verifiedAt;
    Verdict verdict = Verdict::NoResult;
    std::string bench;
    std::string loggedInAs;
    std::optional<std::string> replaces;
    std::optional<BenchRunPlace> run;  // none for a recorder verified alone (and for old entries)
    std::optional<std::string> metrologist;
    std::optional<std::string> owner;
    std::optional<std::string> sticker;
    RegistryStatus registry;

    bool operator==(const JournalEntry&) const = default;
};

// The SHA-256 of the bytes in lowercase hex.
std::string ContentHash(std::string_view bytes);

// The SHA-256 of the record's bytes in lowercase hex: the id of its entry.
std::string JournalEntryId(std::string_view record);

// A selection of entries; every field set narrows it, none set selects everything. Listings are
// ordered by the moment of verification, then by id.
struct JournalFilter {
    // As typed: a number with or without leading zeros; anything else matches no entry.
    // (Each member starts empty, so a filter can name just the fields it sets: {.bench = b}.)
    std::optional<std::string> serialNumber = std::nullopt;
    std::optional<LocalTime> from = std::nullopt;  // from this day on (time of day ignored)
    std::optional<LocalTime> to = std::nullopt;    // up to and including this day
    std::optional<Verdict> verdict = std::nullopt;
    std::optional<VerificationKind> kind = std::nullopt;
    std::optional<std::string> bench = std::nullopt;
    std::optional<RegistryState> registryState = std::nullopt;
};

// An entry whose recorder comes due: the latest passed verification of its serial number.
struct DueEntry {
    JournalEntry entry;  // as listed by Find
    LocalTime dueDate;  // the verification's day + the interval in months (end of month when short)
};

enum class JournalErrorCode {
    Unreachable,  // the file cannot be opened or the server cannot be reached
    Refused,      // the database refused the statement (rights, constraint)
    NotFound,     // no entry with that id
    NewerSchema,  // the journal was written by a newer program
    Malformed,    // an entry offered with fields that cannot be stored
    Unreadable,   // a stored entry holds a value this program cannot read
};

// The operator's text for a code.
std::string_view JournalErrorText(JournalErrorCode code);

// What went wrong; what() is the code's text followed by the detail. Passwords never appear in it.
class JournalError : public std::runtime_error {
public:
    JournalError(JournalErrorCode code, const std::string& detail);
    JournalErrorCode code() const { return code_; }

private:
    JournalErrorCode code_;
};

// The lab's journal of verifications. Every call is one transaction; failures throw
// JournalError. Entries are never deleted through this interface.
class Journal {
public:
    virtual ~Journal() = default;

    // True when the entry was added; false when an entry with its id was already there (nothing
    // changes then).
    virtual bool Add(const NewJournalEntry& entry) = 0;

    virtual std::vector<JournalEntry> Find(const JournalFilter& filter) const = 0;

    // The whole entry with its record and protocol.
    virtual std::optional<JournalEntry> Get(const std::string& id) const = 0;

    // Setting a detail to nullopt clears it. NotFound for an unknown id.
    virtual void SetMetrologist(const std::string& id, const std::optional<std::string>& name) = 0;
    virtual void SetOwner(const std::string& id, const std::optional<std::string>& owner) = 0;
    virtual void SetSticker(const std::string& id, const std::optional<std::string>& sticker) = 0;

    // The registry state of several entries at once, all or none. NotFound when an id is unknown.
    virtual void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                                  const std::string& date) = 0;
    // Entries in an upload file become confirmed sent, keeping the file and date.
    virtual void ConfirmSent(const std::vector<std::string>& ids) = 0;
    virtual void ReturnToNotSent(const std::vector<std::string>& ids) = 0;

    // The recorders whose latest verification passed and whose due date (verification day +
    // `intervalMonths`) is no later than `today` + `days`: overdue first, then by due date.
    virtual std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                          int days) const = 0;

    // Records the upload files of one run, all or none, before any of them is published: each
    // gets its id (returned in order) and its entries are marked "in upload file". Refused
    // (nothing recorded) when an entry is unknown, or, unless `resend`, already confirmed as sent
    // or in an upload that is neither confirmed nor withdrawn (another run took it meanwhile).
    virtual std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                                   const std::string& day, const std::string& bench,
                                                   bool resend);
    // The upload's file was published: Recorded becomes Written. Refused when the upload is no
    // longer Recorded (withdrawn meanwhile): its file must then not be uploaded.
    virtual void MarkUploadWritten(const std::string& id);
    // Uploads, newest first; with a hash, those whose file had exactly these bytes; with a state,
    // those in it.
    virtual std::vector<Upload> Uploads(
        const std::optional<std::string>& sha256 = std::nullopt,
        const std::optional<UploadState>& state = std::nullopt) const;
    // The registry took the upload: every entry it carries becomes confirmed sent, in it.
    // Refused for a withdrawn upload; a confirmed one stays as it is.
    virtual void ConfirmUpload(const std::string& id);
    // The upload will not be (or was not) taken by the registry: it is withdrawn, and the
    // entries it holds go back to not sent (an entry since put into another upload stays there).
    virtual void WithdrawUpload(const std::string& id);

    // The stored rows that listings (Find, DueList) have left out since the journal was opened
    // because a value in them cannot be read (a serial number "abc" written by hand, say), each
    // named once: "entry 3f9a1c2e4b5d: serial_number: \"abc\" is not a number ...". A tool shows
    // them, so that a bad row is never skipped in silence.
    virtual std::vector<std::string> SkippedRows() const { return {}; }
};

// Where a journal is kept: a SQLite file, or a PostgreSQL server given by a libpq connection
// string (key=value words or a postgresql:// URI).
struct JournalLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    std::string target;  // the file's path, or the connection string
    // A SQLite file that is not there is made only when this is set: at the default location, and
    // when asked (tesmar-journal init). A mistyped path is refused instead of starting a second,
    // empty journal beside the lab's.
    bool createIfMissing = true;

    bool operator==(const JournalLocation&) const = default;
};

// The embedded default: "journal.sqlite" in the program's folder under the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share, then "tesmar"); made when it is not there yet.
JournalLocation DefaultJournalLocation();

// That program's folder under the user's data folder, which also holds the entries waiting for
// an unreachable journal.
std::filesystem::path JournalDataFolder();

// The location a user wrote (command line --journal, TESMAR_JOURNAL, the "journal" setting): a
// postgresql:// or postgres:// URI or key=value words name a server, anything else a SQLite file,
// which must exist unless it is the default one. Empty text gives the default.
JournalLocation ParseJournalLocation(std::string_view text);

// The first given of: command line, environment (TESMAR_JOURNAL), settings; else the default.
JournalLocation ChooseJournalLocation(const std::optional<std::string>& commandLine,
                                      const std::optional<std::string>& settings);

// The location for showing (logs, messages, titles): every secret of a connection string (password,
// sslpassword, any other libpq marks as secret) is replaced by "***".
std::string DisplayedJournalLocation(const JournalLocation& location);

// Which journal a location names, as an entry waiting for it remembers it: a SQLite file's
// absolute path, or the connection string as shown (no secret in it, so written down safely; the
// same server and database however the string is spelt).
std::string JournalIdentity(const JournalLocation& location);

// Opens the journal, creating it (a SQLite file only with createIfMissing) or bringing its schema
// up to date on the way. Passwords come from where libpq reads them (PGPASSFILE/~/.pgpass, a
// service file, PGPASSWORD), best not from the connection string. Unreachable when it cannot be
// opened, or when a SQLite file is not there and may not be made.
std::unique_ptr<Journal> OpenJournal(const JournalLocation& location);

}  // namespace tesmar
