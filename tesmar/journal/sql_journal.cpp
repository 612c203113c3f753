#include "tesmar/journal/sql_journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include <openssl/rand.h>

#include <filesystem>

#include "tesmar/protocol/c_format.h"

namespace tesmar {
namespace {

// Each schema version's statements; `$BYTES` stands for the database's type of bytes. The
// record and the protocol are refused any change by a trigger, whoever tries.
struct SchemaStep {
    std::vector<std::string> sqlite;
    std::vector<std::string> postgres;
};

const std::vector<std::string> kVersion1Common = {
    "CREATE TABLE entries ("
    " id TEXT PRIMARY KEY,"
    " protocol_name TEXT NOT NULL,"
    " serial_number TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " verified_at TEXT NOT NULL,"  // YYYY-MM-DD HH:MM:SS, so text order is time order
    " verdict INTEGER NOT NULL,"
    " bench TEXT NOT NULL,"
    " logged_in_as TEXT NOT NULL,"
    " replaces TEXT,"
    " metrologist TEXT,"
    " owner TEXT,"
    " sticker TEXT,"
    " registry_state INTEGER NOT NULL DEFAULT 0,"
    " upload_file TEXT,"
    " upload_date TEXT,"
    // Last: SQLite reads a row's columns in order, so a listing never steps over them.
    " record $BYTES NOT NULL,"
    " protocol $BYTES NOT NULL)",
    "CREATE INDEX entries_by_serial ON entries (serial_number, verified_at)",
    "CREATE INDEX entries_by_time ON entries (verified_at)",
    "CREATE INDEX entries_by_replaced ON entries (replaces)",
    // The latest verification with a result of each recorder, kept up to date by Add, so the
    // due list reads one row per recorder instead of every verification ever made.
    "CREATE TABLE latest_verifications ("
    " serial_number TEXT PRIMARY KEY,"
    " entry_id TEXT NOT NULL,"
    " verified_at TEXT NOT NULL)",
    "CREATE INDEX latest_by_time ON latest_verifications (verified_at)",
};

std::vector<std::string> WithSchemaVersion(std::vector<std::string> statements,
                                           std::vector<std::string> trigger) {
    statements.insert(statements.end(), trigger.begin(), trigger.end());
    return statements;
}

// Version 2: each upload file a run writes is recorded with the entries it carries and the hash of
// its bytes, so that the file itself says which entries were sent.
const std::vector<std::string> kVersion2 = {
    "ALTER TABLE entries ADD COLUMN upload_id TEXT",
    "CREATE TABLE uploads ("
    " id TEXT PRIMARY KEY,"
    " file TEXT NOT NULL,"
    " sha256 TEXT NOT NULL,"
    " written_on TEXT NOT NULL,"
    " bench TEXT NOT NULL,"
    " state INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX uploads_by_hash ON uploads (sha256)",
    "CREATE TABLE upload_entries ("
    " upload_id TEXT NOT NULL REFERENCES uploads (id),"
    " entry_id TEXT NOT NULL REFERENCES entries (id),"
    " position INTEGER NOT NULL,"
    " PRIMARY KEY (upload_id, entry_id))",
    "CREATE INDEX upload_entries_by_entry ON upload_entries (entry_id)",
};

// Version 3: the entries of one run of a bench with several recorders share the run's id, each
// with its recorder's position; entries made before (and of one recorder alone) have neither.
const std::vector<std::string> kVersion3 = {
    "ALTER TABLE entries ADD COLUMN run_id TEXT",
    "ALTER TABLE entries ADD COLUMN run_position INTEGER",
    "CREATE INDEX entries_by_run ON entries (run_id)",
};

const std::vector<SchemaStep>& SchemaSteps() {
    static const std::vector<SchemaStep> steps = {
        {WithSchemaVersion(kVersion1Common,
                           {"CREATE TRIGGER entries_keep_documents BEFORE UPDATE OF id, record, "
                            "protocol ON entries BEGIN SELECT RAISE(ABORT, 'the record and "
                            "protocol of a journal entry never change'); END"}),
         WithSchemaVersion(
             kVersion1Common,
             {"CREATE FUNCTION entries_keep_documents() RETURNS trigger LANGUAGE plpgsql AS $$ "
              "BEGIN RAISE EXCEPTION 'the record and protocol of a journal entry never change'; "
              "END $$",
              "CREATE TRIGGER entries_keep_documents BEFORE UPDATE OF id, record, protocol ON "
              "entries FOR EACH ROW WHEN (OLD.id IS DISTINCT FROM NEW.id OR OLD.record IS "
              "DISTINCT FROM NEW.record OR OLD.protocol IS DISTINCT FROM NEW.protocol) EXECUTE "
              "FUNCTION entries_keep_documents()"})},
        {kVersion2, kVersion2},
        // SQLite's index of the listed columns (made on open, outside the versions) is made
        // again with the new ones.
        {WithSchemaVersion({"DROP INDEX IF EXISTS entries_listed"}, kVersion3), kVersion3},
    };
    return steps;
}

std::string Replaced(std::string sql, std::string_view bytesType) {
    const std::string placeholder = "$BYTES";
    for (std::size_t at = sql.find(placeholder); at != std::string::npos;
         at = sql.find(placeholder, at)) {
        sql.replace(at, placeholder.size(), bytesType);
    }
    return sql;
}

// The columns of a listing, in the order Listed reads them.
constexpr const char* kListedColumns =
    "id, protocol_name, serial_number, kind, verified_at, verdict, bench, logged_in_as, "
    "replaces, metrologist, owner, sticker, registry_state, upload_file, upload_date, upload_id, "
    "run_id, run_position";

std::string TimeText(const LocalTime& t) {
    return FormatC("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                   t.second);
}

// A stored value this program cannot read (a row written by hand, say): which, and why.
struct UnreadableValue {
    std::string problem;
};

LocalTime ParseTime(const std::optional<std::string>& text) {
    LocalTime t;
    char extra = 0;
    if (!text ||
        std::sscanf(text->c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &extra) != 6 ||
        t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 60) {
        throw UnreadableValue{"verified_at: \"" + text.value_or("") +
                              "\" is not a moment as YYYY-MM-DD HH:MM:SS"};
    }
    return t;
}

std::string DayText(const LocalTime& t) {
    return FormatC("%04d-%02d-%02d", t.year, t.month, t.day);
}

int StoredNumber(const std::optional<std::string>& text, const char* column, int min, int max) {
    int value = 0;
    const char* begin = text ? text->data() : nullptr;
    const char* end = text ? text->data() + text->size() : nullptr;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (!text || error != std::errc() || stop != end || value < min || value > max) {
        throw UnreadableValue{std::string(column) + ": \"" + text.value_or("") +
                              "\" is not a number from " + std::to_string(min) + " to " +
                              std::to_string(max)};
    }
    return value;
}

// The row's texts are taken out of it, the numbers first: a row that cannot be read still holds
// its id, which names it.
JournalEntry Listed(SqlRow& row) {
    JournalEntry entry;
    entry.serialNumber =
        StoredNumber(row.at(2), "serial_number", 0, std::numeric_limits<std::int32_t>::max());
    entry.kind = static_cast<VerificationKind>(StoredNumber(row.at(3), "kind", 0, 1));
    entry.verifiedAt = ParseTime(row.at(4));
    entry.verdict = static_cast<Verdict>(StoredNumber(row.at(5), "verdict", 0, 2));
    entry.registry.state =
        static_cast<RegistryState>(StoredNumber(row.at(12), "registry_state", 0, 2));
    if (row.at(16) || row.at(17)) {
        const int position = StoredNumber(row.at(17), "run_position", 1, kMostBenchPositions);
        if (!row.at(16) || row.at(16)->empty()) {
            throw UnreadableValue{"run_id: none, beside a run position"};
        }
        entry.run = BenchRunPlace{std::move(*row.at(16)), position};
    }
    const auto take = [&row](std::size_t column) {
        return std::move(row.at(column)).value_or(std::string());
    };
    entry.id = take(0);
    entry.protocolName = take(1);
    entry.bench = take(6);
    entry.loggedInAs = take(7);
    entry.replaces = std::move(row.at(8));
    entry.metrologist = std::move(row.at(9));
    entry.owner = std::move(row.at(10));
    entry.sticker = std::move(row.at(11));
    entry.registry.uploadFile = take(13);
    entry.registry.uploadDate = take(14);
    entry.registry.uploadId = take(15);
    return entry;
}

// How a row that cannot be read is named: by the start of its id, as listings show ids.
std::string RowName(const SqlRow& row) {
    return "entry " + row.at(0).value_or("(no id)").substr(0, 12);
}

// The serial number as stored (decimal, no leading zeros) when the text is one; otherwise the
// text itself, which no stored serial number equals.
std::string StoredSerial(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && typed.back() == ' ') {
        typed.remove_suffix(1);
    }
    const bool digits = !typed.empty() && typed.size() <= 9 &&
                        typed.find_first_not_of("0123456789") == std::string_view::npos;
    return digits ? std::to_string(std::stol(std::string(typed))) : std::string(typed);
}

std::chrono::year_month_day Day(const LocalTime& t) {
    return std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
           std::chrono::day{static_cast<unsigned>(t.day)};
}

LocalTime FromDay(const std::chrono::year_month_day& d) {
    return {static_cast<int>(d.year()),
            static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day())),
            0,
            0,
            0};
}

// The same day `months` later (or earlier), the end of the month when it has no such day.
std::chrono::year_month_day AddMonths(const std::chrono::year_month_day& day, int months) {
    const std::chrono::year_month_day moved = day + std::chrono::months{months};
    if (moved.ok()) {
        return moved;
    }
    return moved.year() / moved.month() / std::chrono::last;
}

std::chrono::year_month_day AddDays(const std::chrono::year_month_day& day, int days) {
    return std::chrono::sys_days{day} + std::chrono::days{days};
}

// An upload's (or a bench run's) id: random, so that benches sharing a journal never make the
// same one.
std::string NewUploadId() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw JournalError(JournalErrorCode::Refused, "no random bytes for an upload's id");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char byte : bytes) {
        id += kHex[byte >> 4];
        id += kHex[byte & 0x0f];
    }
    return id;
}

// One transaction that writes; rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(SqlConnection& connection) : connection_(connection) {
        connection_.BeginWrite();
    }
    ~WriteTransaction() {
        if (!committed_) {
            try {
                connection_.Run("ROLLBACK", {});
            } catch (const JournalError&) {
                // The database is gone; it has dropped the transaction itself.
            }
        }
    }
    void Commit() {
        connection_.Run("COMMIT", {});
        committed_ = true;
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    SqlConnection& connection_;
    bool committed_ = false;
};

class SqlJournal final : public Journal {
public:
    explicit SqlJournal(std::unique_ptr<SqlConnection> connection) : db_(std::move(connection)) {
        BringSchemaUpToDate();
        IndexListedColumns();
    }

    bool Add(const NewJournalEntry& entry) override {
        if (entry.serialNumber < 0) {
            throw JournalError(JournalErrorCode::Malformed, "serial number unknown");
        }
        if (entry.simulated) {
            throw JournalError(JournalErrorCode::Malformed,
                               "a simulator run (/imitator): its readings are made up");
        }
        if (entry.run &&
            (entry.run->runId.empty() || entry.run->runId.size() > kMostRunIdCharacters ||
             entry.run->position < 1 || entry.run->position > kMostBenchPositions)) {
            throw JournalError(
                JournalErrorCode::Malformed,
                FormatC("bench run \"%s\", position %d: a run's id is 1 to %d "
                        "characters, a position 1 to %d",
                        entry.run->runId.c_str(), entry.run->position,
                        static_cast<int>(kMostRunIdCharacters), kMostBenchPositions));
        }
        const std::string id = JournalEntryId(entry.record);
        const std::string serial = std::to_string(entry.serialNumber);
        const std::string at = TimeText(entry.verifiedAt);
        WriteTransaction transaction(*db_);
        if (entry.replaces &&
            db_->Run("SELECT 1 FROM entries WHERE id = $1", {std::string_view(*entry.replaces)})
                .empty()) {
            throw JournalError(JournalErrorCode::NotFound, "replaces " + *entry.replaces);
        }
        const std::vector<SqlRow> added = db_->Run(
            "INSERT INTO entries (id, record, protocol, protocol_name, serial_number, kind, "
            "verified_at, verdict, bench, logged_in_as, replaces, run_id, run_position) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
            "ON CONFLICT (id) DO NOTHING RETURNING id",
            {std::string_view(id), SqlBytes{entry.record}, SqlBytes{entry.protocol},
             std::string_view(entry.protocolName), std::string_view(serial),
             static_cast<std::int64_t>(entry.kind), std::string_view(at),
             static_cast<std::int64_t>(entry.verdict), std::string_view(entry.bench),
             std::string_view(entry.loggedInAs),
             entry.replaces ? SqlValue(std::string_view(*entry.replaces)) : SqlValue(),
             entry.run ? SqlValue(std::string_view(entry.run->runId)) : SqlValue(),
             entry.run ? SqlValue(static_cast<std::int64_t>(entry.run->position)) : SqlValue()});
        if (added.empty()) {
            return false;
        }
        if (entry.verdict != Verdict::NoResult) {
            // A correction takes its entry's place even at the same moment.
            db_->Run(
                "INSERT INTO latest_verifications (serial_number, entry_id, verified_at) "
                "VALUES ($1, $2, $3) ON CONFLICT (serial_number) DO UPDATE SET "
                "entry_id = excluded.entry_id, verified_at = excluded.verified_at "
                "WHERE excluded.verified_at > latest_verifications.verified_at "
                "OR latest_verifications.entry_id = $4",
                {std::string_view(serial), std::string_view(id), std::string_view(at),
                 entry.replaces ? SqlValue(std::string_view(*entry.replaces)) : SqlValue()});
        }
        transaction.Commit();
        return true;
    }

    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        std::string sql = "SELECT " + std::string(kListedColumns) + " FROM entries WHERE 1 = 1";
        std::vector<std::string> texts;  // owns what the bound values view
        texts.reserve(8);
        std::vector<SqlValue> values;
        const auto bindText = [&](const char* condition, std::string text) {
            texts.push_back(std::move(text));
            values.emplace_back(std::string_view(texts.back()));
            sql += FormatC(condition, static_cast<int>(values.size()));
        };
        const auto bindNumber = [&](const char* condition, std::int64_t number) {
            values.emplace_back(number);
            sql += FormatC(condition, static_cast<int>(values.size()));
        };
        if (filter.serialNumber) {
            bindText(" AND serial_number = $%d", StoredSerial(*filter.serialNumber));
        }
        if (filter.from) {
            bindText(" AND verified_at >= $%d", DayText(*filter.from) + " 00:00:00");
        }
        if (filter.to) {
            bindText(" AND verified_at <= $%d", DayText(*filter.to) + " 23:59:59");
        }
        if (filter.verdict) {
            bindNumber(" AND verdict = $%d", static_cast<std::int64_t>(*filter.verdict));
        }
        if (filter.kind) {
            bindNumber(" AND kind = $%d", static_cast<std::int64_t>(*filter.kind));
        }
        if (filter.bench) {
            bindText(" AND bench = $%d", *filter.bench);
        }
        if (filter.registryState) {
            bindNumber(" AND registry_state = $%d",
                       static_cast<std::int64_t>(*filter.registryState));
        }
        sql += " ORDER BY verified_at, id";
        std::vector<JournalEntry> entries;
        db_->Each(sql, values, [&](SqlRow& row) {
            if (std::optional<JournalEntry> entry = Readable(row)) {
                entries.push_back(std::move(*entry));
            }
        });
        return entries;
    }

    std::optional<JournalEntry> Get(const std::string& id) const override {
        std::vector<SqlRow> rows = db_->Run("SELECT " + std::string(kListedColumns) +
                                                ", record, protocol FROM entries WHERE id = $1",
                                            {std::string_view(id)});
        if (rows.empty()) {
            return std::nullopt;
        }
        JournalEntry entry;
        try {
            entry = Listed(rows.front());
        } catch (const UnreadableValue& bad) {
            throw JournalError(JournalErrorCode::Unreadable,
                               RowName(rows.front()) + ": " + bad.problem);
        }
        entry.record = std::move(rows.front().at(18)).value_or("");
        entry.protocol = std::move(rows.front().at(19)).value_or("");
        return entry;
    }

    void SetMetrologist(const std::string& id, const std::optional<std::string>& name) override {
        SetDetail("metrologist", id, name);
    }
    void SetOwner(const std::string& id, const std::optional<std::string>& owner) override {
        SetDetail("owner", id, owner);
    }
    void SetSticker(const std::string& id, const std::optional<std::string>& sticker) override {
        SetDetail("sticker", id, sticker);
    }

    void MarkInUploadFile(const std::vector<std::string>& ids, const std::string& file,
                          const std::string& date) override {
        ChangeRegistryState(ids, RegistryState::InUploadFile, file, date);
    }

    void ConfirmSent(const std::vector<std::string>& ids) override {
        WriteTransaction transaction(*db_);
        for (const std::string& id : ids) {
            const std::vector<SqlRow> rows = db_->Run(
                "SELECT registry_state FROM entries WHERE id = $1", {std::string_view(id)});
            if (rows.empty()) {
                throw JournalError(JournalErrorCode::NotFound, id);
            }
            if (Number(rows.front().at(0), "registry_state") ==
                static_cast<int>(RegistryState::NotSent)) {
                throw JournalError(JournalErrorCode::Refused,
                                   id + ": not in an upload file, so it cannot have been sent");
            }
            db_->Run(
                "UPDATE entries SET registry_state = $2 WHERE id = $1",
                {std::string_view(id), static_cast<std::int64_t>(RegistryState::ConfirmedSent)});
        }
        transaction.Commit();
    }

    void ReturnToNotSent(const std::vector<std::string>& ids) override {
        ChangeRegistryState(ids, RegistryState::NotSent, std::nullopt, std::nullopt);
    }

    std::vector<std::string> RecordUploads(const std::vector<NewUpload>& uploads,
                                           const std::string& day, const std::string& bench,
                                           bool resend) override {
        WriteTransaction transaction(*db_);
        std::vector<std::string> ids;
        for (const NewUpload& upload : uploads) {
            const std::string id = NewUploadId();
            const std::string name = std::filesystem::path(upload.file).filename().string();
            db_->Run(
                "INSERT INTO uploads (id, file, sha256, written_on, bench, state) "
                "VALUES ($1, $2, $3, $4, $5, $6)",
                {std::string_view(id), std::string_view(upload.file),
                 std::string_view(upload.sha256), std::string_view(day), std::string_view(bench),
                 static_cast<std::int64_t>(UploadState::Recorded)});
            for (std::size_t i = 0; i < upload.entries.size(); ++i) {
                const std::string& entry = upload.entries[i];
                // Whatever this run read before, the entry is taken only as it stands now: a
                // run on another bench may have put it into an upload of its own meanwhile.
                const std::vector<SqlRow> taken = db_->Run(
                    "UPDATE entries SET registry_state = $2, upload_file = $3, upload_date = $4, "
                    "upload_id = $5 WHERE id = $1 AND ($6 = 1 OR registry_state = $7) "
                    "RETURNING id",
                    {std::string_view(entry),
                     static_cast<std::int64_t>(RegistryState::InUploadFile), std::string_view(name),
                     std::string_view(day), std::string_view(id),
                     static_cast<std::int64_t>(resend ? 1 : 0),
                     static_cast<std::int64_t>(RegistryState::NotSent)});
                if (taken.empty()) {
                    if (db_->Run("SELECT 1 FROM entries WHERE id = $1", {std::string_view(entry)})
                            .empty()) {
                        throw JournalError(JournalErrorCode::NotFound, entry);
                    }
                    throw JournalError(JournalErrorCode::Refused,
                                       "entry " + entry.substr(0, 12) +
                                           " is no longer waiting for the registry (another "
                                           "upload took it meanwhile); nothing recorded");
                }
                db_->Run(
                    "INSERT INTO upload_entries (upload_id, entry_id, position) "
                    "VALUES ($1, $2, $3)",
                    {std::string_view(id), std::string_view(entry), static_cast<std::int64_t>(i)});
            }
            ids.push_back(id);
        }
        transaction.Commit();
        return ids;
    }

    void MarkUploadWritten(const std::string& id) override {
        WriteTransaction transaction(*db_);
        if (db_->Run("UPDATE uploads SET state = $2 WHERE id = $1 AND state = $3 RETURNING id",
                     {std::string_view(id), static_cast<std::int64_t>(UploadState::Written),
                      static_cast<std::int64_t>(UploadState::Recorded)})
                .empty()) {
            throw JournalError(JournalErrorCode::Refused,
                               "upload " + id + " is no longer waiting for its file (withdrawn)");
        }
        transaction.Commit();
    }

    std::vector<Upload> Uploads(const std::optional<std::string>& sha256,
                                const std::optional<UploadState>& state) const override {
        std::string sql =
            "SELECT id, file, sha256, written_on, bench, state FROM uploads WHERE 1 = 1";
        std::vector<SqlValue> values;
        if (sha256) {
            values.emplace_back(std::string_view(*sha256));
            sql += FormatC(" AND sha256 = $%d", static_cast<int>(values.size()));
        }
        if (state) {
            values.emplace_back(static_cast<std::int64_t>(*state));
            sql += FormatC(" AND state = $%d", static_cast<int>(values.size()));
        }
        sql += " ORDER BY written_on DESC, id";
        std::vector<Upload> uploads;
        for (const SqlRow& row : db_->Run(sql, values)) {
            Upload upload;
            upload.id = row.at(0).value_or("");
            upload.file = row.at(1).value_or("");
            upload.sha256 = row.at(2).value_or("");
            upload.writtenOn = row.at(3).value_or("");
            upload.bench = row.at(4).value_or("");
            upload.state = ReadUploadState(row.at(5), upload.id);
            for (const SqlRow& entry :
                 db_->Run("SELECT entry_id FROM upload_entries WHERE upload_id = $1 "
                          "ORDER BY position",
                          {std::string_view(upload.id)})) {
                upload.entries.push_back(entry.at(0).value_or(""));
            }
            uploads.push_back(std::move(upload));
        }
        return uploads;
    }

    void ConfirmUpload(const std::string& id) override {
        WriteTransaction transaction(*db_);
        const StoredUpload upload = UploadRow(id);
        if (upload.state == UploadState::Withdrawn) {
            throw JournalError(JournalErrorCode::Refused,
                               "upload " + id +
                                   " was withdrawn: its entries went back to not sent and may "
                                   "be in another upload now");
        }
        if (upload.state == UploadState::Confirmed) {
            return;  // nothing to write: the transaction is rolled back
        }
        db_->Run("UPDATE uploads SET state = $2 WHERE id = $1",
                 {std::string_view(id), static_cast<std::int64_t>(UploadState::Confirmed)});
        db_->Run(
            "UPDATE entries SET registry_state = $2, upload_id = $1, upload_file = $3, "
            "upload_date = $4 "
            "WHERE id IN (SELECT entry_id FROM upload_entries WHERE upload_id = $1)",
            {std::string_view(id), static_cast<std::int64_t>(RegistryState::ConfirmedSent),
             std::string_view(upload.name), std::string_view(upload.writtenOn)});
        transaction.Commit();
    }

    void WithdrawUpload(const std::string& id) override {
        WriteTransaction transaction(*db_);
        if (UploadRow(id).state == UploadState::Withdrawn) {
            return;
        }
        db_->Run("UPDATE uploads SET state = $2 WHERE id = $1",
                 {std::string_view(id), static_cast<std::int64_t>(UploadState::Withdrawn)});
        db_->Run(
            "UPDATE entries SET registry_state = $2, upload_file = NULL, upload_date = NULL, "
            "upload_id = NULL WHERE upload_id = $1",
            {std::string_view(id), static_cast<std::int64_t>(RegistryState::NotSent)});
        transaction.Commit();
    }

    std::vector<DueEntry> DueList(int intervalMonths, const LocalTime& today,
                                  int days) const override {
        const std::chrono::year_month_day limit = AddDays(Day(today), days);
        // Every day whose due date can reach the limit lies before this one; the exact due
        // dates are sorted out below (a short month moves a due date back by up to three days).
        const std::string latestDay =
            DayText(FromDay(AddDays(AddMonths(limit, -intervalMonths), 4))) + " 00:00:00";
        // From the recorders' latest verifications (through their index by moment) to each one's
        // entry by its id: a lookup per recorder listed, never a pass over every verification.
        // PostgreSQL reckons a pass over every entry cheaper than thousands of lookups (wrongly:
        // 460 ms against 22 ms at 100,000 entries), so its lookup is a subquery of one row, which
        // it can only make as a lookup; SQLite makes the join that way by itself.
        static const std::string kColumns = [] {
            std::string columns = std::string("e.") + kListedColumns;
            for (std::size_t at = columns.find(", "); at != std::string::npos;
                 at = columns.find(", ", at + 4)) {
                columns.replace(at, 2, ", e.");
            }
            return columns;
        }();
        const std::string sql =
            "SELECT " + kColumns + " FROM latest_verifications l " +
            (db_->BytesType() == "BYTEA"
                 ? "CROSS JOIN LATERAL (SELECT * FROM entries x WHERE x.id = l.entry_id LIMIT 1) e "
                 : "JOIN entries e ON e.id = l.entry_id ") +
            "WHERE l.verified_at < $1 AND e.verdict = $2";
        // Entries are big (a dozen texts each): they are kept where they were made (a deque moves
        // none as it grows) and sorted by their keys, then moved once into the list, in order.
        std::deque<DueEntry> found;
        struct Key {
            std::chrono::sys_days dueDay;
            int serialNumber;
            std::size_t at;
            auto operator<=>(const Key&) const = default;
        };
        std::vector<Key> order;
        db_->Each(sql, {std::string_view(latestDay), static_cast<std::int64_t>(Verdict::Passed)},
                  [&](SqlRow& row) {
                      std::optional<JournalEntry> readable = Readable(row);
                      if (!readable) {
                          return;
                      }
                      const std::chrono::year_month_day dueDay =
                          AddMonths(Day(readable->verifiedAt), intervalMonths);
                      if (dueDay <= limit) {
                          order.push_back({dueDay, readable->serialNumber, found.size()});
                          found.push_back({std::move(*readable), FromDay(dueDay)});
                      }
                  });
        std::sort(order.begin(), order.end());
        std::vector<DueEntry> due;
        due.reserve(order.size());
        for (const Key& key : order) {
            due.push_back(std::move(found[key.at]));
        }
        return due;
    }

    std::vector<std::string> SkippedRows() const override { return skipped_; }

private:
    struct StoredUpload {
        UploadState state;
        std::string name;  // the file's name, as entries keep it
        std::string writtenOn;
    };

    StoredUpload UploadRow(const std::string& id) const {
        const std::vector<SqlRow> rows = db_->Run(
            "SELECT state, file, written_on FROM uploads WHERE id = $1", {std::string_view(id)});
        if (rows.empty()) {
            throw JournalError(JournalErrorCode::NotFound, "upload " + id);
        }
        return {ReadUploadState(rows.front().at(0), id),
                std::filesystem::path(rows.front().at(1).value_or("")).filename().string(),
                rows.front().at(2).value_or("")};
    }

    static UploadState ReadUploadState(const std::optional<std::string>& text,
                                       const std::string& id) {
        try {
            return static_cast<UploadState>(StoredNumber(text, "state", 0, 3));
        } catch (const UnreadableValue& bad) {
            throw JournalError(JournalErrorCode::Unreadable, "upload " + id + ": " + bad.problem);
        }
    }

    // The entry of a listed row, or nothing when a value in it cannot be read; such a row is
    // named among the skipped ones.
    std::optional<JournalEntry> Readable(SqlRow& row) const {
        try {
            return Listed(row);
        } catch (const UnreadableValue& bad) {
            const std::string name = RowName(row);
            if (skippedNames_.insert(name).second) {
                skipped_.push_back(name + ": " + bad.problem);
            }
            return std::nullopt;
        }
    }

    // A number the journal keeps for itself; a JournalError when it cannot be read.
    static int Number(const std::optional<std::string>& text, const char* what) {
        try {
            return StoredNumber(text, what, 0, std::numeric_limits<int>::max());
        } catch (const UnreadableValue& bad) {
            throw JournalError(JournalErrorCode::Unreadable, bad.problem);
        }
    }

    // SQLite keeps an entry's record and protocol in the entry's own page, so a listing that looks
    // entries up one by one (the due list: one per recorder) reads a page of documents per entry.
    // This index holds the listed columns, so that such a listing reads none. A SQLite journal is
    // its bench's own file, so it is made on any open, outside the schema's versions (a PostgreSQL
    // journal keeps the documents out of its rows itself); one that cannot be made, in a file
    // opened read-only, only costs speed.
    void IndexListedColumns() {
        if (db_->BytesType() == "BYTEA" ||
            !db_->Run("SELECT 1 FROM sqlite_master WHERE name = 'entries_listed'").empty()) {
            return;
        }
        try {
            db_->Run(std::string("CREATE INDEX IF NOT EXISTS entries_listed ON entries (") +
                     kListedColumns + ")");
        } catch (const JournalError&) {
        }
    }

    void BringSchemaUpToDate() {
        WriteTransaction transaction(*db_);
        db_->LockSchema();
        if (!db_->HasTable("journal_schema")) {
            db_->Run("CREATE TABLE journal_schema (version INTEGER NOT NULL)", {});
            db_->Run("INSERT INTO journal_schema (version) VALUES (0)", {});
        }
        const std::vector<SqlRow> versions = db_->Run("SELECT version FROM journal_schema", {});
        const int version =
            Number(versions.empty() ? std::nullopt : versions.front().at(0), "schema version");
        if (version > kJournalSchemaVersion) {
            throw JournalError(JournalErrorCode::NewerSchema,
                               FormatC("schema version %d, this program knows up to %d", version,
                                       kJournalSchemaVersion));
        }
        if (version == kJournalSchemaVersion) {
            return;  // nothing to write: the transaction is rolled back
        }
        const bool postgres = db_->BytesType() == "BYTEA";
        for (int step = version; step < kJournalSchemaVersion; ++step) {
            const SchemaStep& statements = SchemaSteps().at(static_cast<std::size_t>(step));
            for (const std::string& sql : postgres ? statements.postgres : statements.sqlite) {
                db_->Run(Replaced(sql, db_->BytesType()), {});
            }
        }
        db_->Run("UPDATE journal_schema SET version = $1",
                 {static_cast<std::int64_t>(kJournalSchemaVersion)});
        transaction.Commit();
    }

    void SetDetail(const char* column, const std::string& id,
                   const std::optional<std::string>& value) {
        WriteTransaction transaction(*db_);
        const std::vector<SqlRow> changed = db_->Run(
            std::string("UPDATE entries SET ") + column + " = $2 WHERE id = $1 RETURNING id",
            {std::string_view(id), value ? SqlValue(std::string_view(*value)) : SqlValue()});
        if (changed.empty()) {
            throw JournalError(JournalErrorCode::NotFound, id);
        }
        transaction.Commit();
    }

    void ChangeRegistryState(const std::vector<std::string>& ids, RegistryState state,
                             const std::optional<std::string>& file,
                             const std::optional<std::string>& date) {
        WriteTransaction transaction(*db_);
        for (const std::string& id : ids) {
            const std::vector<SqlRow> changed = db_->Run(
                "UPDATE entries SET registry_state = $2, upload_file = $3, upload_date = $4, "
                "upload_id = NULL WHERE id = $1 RETURNING id",
                {std::string_view(id), static_cast<std::int64_t>(state),
                 file ? SqlValue(std::string_view(*file)) : SqlValue(),
                 date ? SqlValue(std::string_view(*date)) : SqlValue()});
            if (changed.empty()) {
                throw JournalError(JournalErrorCode::NotFound, id);
            }
        }
        transaction.Commit();
    }

    std::unique_ptr<SqlConnection> db_;
    mutable std::vector<std::string> skipped_;
    mutable std::set<std::string> skippedNames_;
};

}  // namespace

std::string NewBenchRunId() {
    return NewUploadId();
}

std::unique_ptr<Journal> OpenSqlJournal(std::unique_ptr<SqlConnection> connection) {
    return std::make_unique<SqlJournal>(std::move(connection));
}

}  // namespace tesmar
