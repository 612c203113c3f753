#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tesmar {

// Bytes that are not text (a protocol in Windows-1251), bound as a BLOB / bytea.
struct SqlBytes {
    std::string_view bytes;
};

// A value bound to a statement's $1, $2, ...: NULL, an integer, text or bytes.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string_view, SqlBytes>;

// A result row: each column's text or bytes, nullopt for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

// The little the journal needs of a database: statements with bound values only, so that no
// value ever becomes part of the SQL text. Failures throw JournalError: Unreachable when the
// database itself is gone (server down, disk full, file locked too long), Refused otherwise.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Runs one statement whose values are $1, $2, ... and returns its rows.
    virtual std::vector<SqlRow> Run(std::string_view sql,
                                    const std::vector<SqlValue>& values = {}) = 0;

    // The same, handing each row to `take` as it is read (which may move its texts out) instead
    // of keeping them all: a long listing becomes entries without a second copy of its rows.
    virtual void Each(std::string_view sql, const std::vector<SqlValue>& values,
                      const std::function<void(SqlRow&)>& take) {
        for (SqlRow& row : Run(sql, values)) {
            take(row);
        }
    }

    // Starts a transaction that writes; no other writer gets in until COMMIT or ROLLBACK.
    virtual void BeginWrite() = 0;

    // Inside a transaction: waits until no other process is changing the schema.
    virtual void LockSchema() = 0;

    virtual bool HasTable(std::string_view name) = 0;

    // The column type of bytes in this database's DDL.
    virtual std::string_view BytesType() const = 0;
};

// The file is made, with its folder, only when `create` is set; otherwise a file that is not there
// is Unreachable.
std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& file, bool create = true);

// `connection` is a libpq connection string; `shown` is the same without its password.
std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& connection,
                                                      const std::string& shown);

}  // namespace tesmar
