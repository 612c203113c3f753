#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/sql_connection.h"

namespace tesmar {
namespace {

// Two benches on one file wait this long for each other's transactions.
constexpr int kBusyTimeoutMs = 30000;

bool DatabaseGone(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return true;
        default:
            return false;
    }
}

class SqliteConnection final : public SqlConnection {
public:
    SqliteConnection(const std::string& file, bool create) : file_(file) {
        std::error_code error;
        if (create) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
        } else if (!std::filesystem::is_regular_file(file, error)) {
            throw JournalError(JournalErrorCode::Unreachable,
                               file +
                                   ": no journal there (a new one is made only at the default "
                                   "location or by tesmar-journal init)");
        }
        const int opened = sqlite3_open_v2(
            file.c_str(), &db_, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
        if (opened != SQLITE_OK) {
            const std::string detail = Describe(opened);
            sqlite3_close(db_);
            throw JournalError(JournalErrorCode::Unreachable, detail);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Readers do not wait for a writer, and a commit survives a killed process.
        Run("PRAGMA journal_mode=WAL", {});
        Run("PRAGMA synchronous=FULL", {});
        // Up to 64 MiB of pages kept between statements (SQLite's default is 2 MiB): the listed
        // columns of 100,000 entries and the latest verifications stay in memory, so a listing
        // read again (the window's due list) asks the operating system for no page.
        Run("PRAGMA cache_size=-65536", {});
        // Reads through a mapping of the file (up to 1 GiB of it) instead of a system call per
        // page: the first due list after opening, which reads a page per recorder listed, takes
        // a fifth of the time. (The file is a bench's own on its local disk, as WAL needs anyway.)
        Run("PRAGMA mmap_size=1073741824", {});
    }

    ~SqliteConnection() override { sqlite3_close(db_); }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values) override {
        std::vector<SqlRow> rows;
        Each(sql, values, [&rows](SqlRow& row) { rows.push_back(std::move(row)); });
        return rows;
    }

    void Each(std::string_view sql, const std::vector<SqlValue>& values,
              const std::function<void(SqlRow&)>& take) override {
        sqlite3_stmt* statement = nullptr;
        const int prepared =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (prepared != SQLITE_OK) {
            Fail(prepared);
        }
        int stepped = SQLITE_OK;
        try {
            Bind(statement, values);
            // One row refilled for each step: what `take` left in it keeps its memory.
            SqlRow row;
            while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
                Read(statement, row);
                take(row);
            }
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        sqlite3_finalize(statement);
        if (stepped != SQLITE_DONE) {
            Fail(stepped);
        }
    }

    void BeginWrite() override { Run("BEGIN IMMEDIATE", {}); }

    void LockSchema() override {}  // BEGIN IMMEDIATE already keeps every other writer out

    bool HasTable(std::string_view name) override {
        return !Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1", {name})
                    .empty();
    }

    std::string_view BytesType() const override { return "BLOB"; }

private:
    std::string Describe(int code) const {
        const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return file_ + ": " + message;
    }

    [[noreturn]] void Fail(int code) const {
        throw JournalError(
            DatabaseGone(code) ? JournalErrorCode::Unreachable : JournalErrorCode::Refused,
            Describe(code));
    }

    void Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values) const {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0) {
                continue;  // the statement does not use this value
            }
            const SqlValue& value = values[i];
            int bound = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                bound = sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* text = std::get_if<std::string_view>(&value)) {
                bound = sqlite3_bind_text64(statement, index, text->data(), text->size(),
                                            SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (const auto* bytes = std::get_if<SqlBytes>(&value)) {
                bound = sqlite3_bind_blob64(statement, index, bytes->bytes.data(),
                                            bytes->bytes.size(), SQLITE_TRANSIENT);
            } else {
                bound = sqlite3_bind_null(statement, index);
            }
            if (bound != SQLITE_OK) {
                Fail(bound);
            }
        }
    }

    static void Read(sqlite3_stmt* statement, SqlRow& row) {
        const auto columns = static_cast<std::size_t>(sqlite3_column_count(statement));
        row.resize(columns);
        for (std::size_t column = 0; column < columns; ++column) {
            const int at = static_cast<int>(column);
            if (sqlite3_column_type(statement, at) == SQLITE_NULL) {
                row[column].reset();
                continue;
            }
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, at));
            const int size = sqlite3_column_bytes(statement, at);
            std::optional<std::string>& cell = row[column];
            if (!cell) {
                cell.emplace();
            }
            cell->assign(data == nullptr ? "" : data, data == nullptr ? 0 : size);
        }
    }

    std::string file_;
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& file, bool create) {
    return std::make_unique<SqliteConnection>(file, create);
}

}  // namespace tesmar
