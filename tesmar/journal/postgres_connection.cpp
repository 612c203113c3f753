/*
 * Runs the journal's SQL on a PostgreSQL server through libpq. The constructor opens the
 * connection or throws, and the other operations share that one handle. Run, and through it the
 * transaction, lock and table queries, goes by way of Each, which binds the values, executes the
 * statement and passes the rows to a callback. Server failures become JournalError, Unreachable
 * when the connection is lost and Refused when only the statement failed, and callers such as the
 * queue's delivery depend on that difference.
 */
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <utility>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/sql_connection.h"

namespace tesmar {
namespace {

constexpr Oid kBytesType = 17;  // bytea
constexpr const char* kConnectTimeoutSeconds = "5";
// Any number of the journal's own: the transaction that changes the schema holds it.
constexpr long long kSchemaLock = 71400714;

class PostgresConnection final : public SqlConnection {
public:
    PostgresConnection(const std::string& connection, const std::string& shown) : shown_(shown) {
        // A bench must not wait minutes for a server that is not there; the connection string
        // can still name a timeout of its own, which wins as it comes later.
        const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* const values[] = {kConnectTimeoutSeconds, connection.c_str(), nullptr};
        // The last argument lets libpq expand dbname as a whole connection string, whose settings
        // replace those listed before it. With 0 the string would be taken as a plain database
        // name.
        connection_ = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(connection_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish. The
            // connection is closed by hand here because a destructor does not run for an object
            // whose constructor throws.
            const std::string detail = Describe();
            PQfinish(connection_);
            throw JournalError(JournalErrorCode::Unreachable, detail);
        }
        // Server notices (e.g. "relation exists") are no news for the operator.
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
    }

    ~PostgresConnection() override { PQfinish(connection_); }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& values) override {
        std::vector<SqlRow> rows;
        // Moving the row out is allowed because EachRow fills it anew for the next one.
        Each(sql, values, [&rows](SqlRow& row) { rows.push_back(std::move(row)); });
        return rows;
    }

    void Each(std::string_view sql, const std::vector<SqlValue>& values,
              const std::function<void(SqlRow&)>& take) override {
        // Sized up front and never grown, since `pointers` refers into these strings until the
        // statement has run. Copying also gives each text the terminating zero libpq needs for
        // text parameters.
        std::vector<std::string> texts(values.size());
        std::vector<const char*> pointers(values.size(), nullptr);
        std::vector<int> lengths(values.size(), 0);
        std::vector<int> formats(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const SqlValue& value = values[i];
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                texts[i] = std::to_string(*number);
            } else if (const auto* text = std::get_if<std::string_view>(&value)) {
                texts[i] = *text;
            } else if (const auto* bytes = std::get_if<SqlBytes>(&value)) {
                texts[i] = bytes->bytes;
                formats[i] = 1;
            } else {
                // The pointer stays null, which libpq sends as NULL. An empty text still gets a
                // non-null pointer and so arrives as an empty string. For example, the values 5,
                // NULL and bytes give "5", a null pointer and a third parameter with format 1.
                continue;  // NULL
            }
            pointers[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        const std::string statement(sql);
        // Without parameter types the server infers them from the statement. The final 0 asks for
        // results as text, which is why bytea columns need Unescaped. The whole result is in
        // memory before the first row is handed on.
        PGresult* result =
            PQexecParams(connection_, statement.c_str(), static_cast<int>(values.size()), nullptr,
                         pointers.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Copied first, as PQclear frees the message along with the result.
            const std::string detail = PQresultErrorMessage(result);
            PQclear(result);
            Fail(detail);
        }
        // The result is a C object without a destructor, so it must be cleared here when `take` or
        // the unescaping throws.
        try {
            EachRow(result, take);
        } catch (...) {
            PQclear(result);
            throw;
        }
        PQclear(result);
    }

    void BeginWrite() override { Run("BEGIN", {}); }

    void LockSchema() override {
        // The lock is tied to the transaction: COMMIT or ROLLBACK releases it, so there is no
        // unlock call. Programs exclude each other only while they use the same number.
        Run("SELECT pg_advisory_xact_lock($1)", {static_cast<std::int64_t>(kSchemaLock)});
    }

    bool HasTable(std::string_view name) override {
        // to_regclass gives NULL for an unknown name instead of an error, which would abort the
        // transaction around it. A boolean arrives as the text "t" or "f".
        return Run("SELECT to_regclass($1) IS NOT NULL", {name}).at(0).at(0) == "t";
    }

    // SqlJournal compares this exact spelling to choose the PostgreSQL statements, besides putting
    // it into the DDL.
    std::string_view BytesType() const override { return "BYTEA"; }

private:
    std::string Describe() const { return shown_ + ": " + PQerrorMessage(connection_); }

    [[noreturn]] void Fail(const std::string& detail) const {
        // A statement fails for the server's reasons; a lost connection means it is gone.
        const bool gone = PQstatus(connection_) != CONNECTION_OK;
        throw JournalError(gone ? JournalErrorCode::Unreachable : JournalErrorCode::Refused,
                           shown_ + ": " + (gone ? PQerrorMessage(connection_) : detail));
    }

    static void EachRow(PGresult* result, const std::function<void(SqlRow&)>& take) {
        const int count = PQntuples(result);
        const int columns = PQnfields(result);
        SqlRow row;
        for (int r = 0; r < count; ++r) {
            // Resets each column to nullopt, so a NULL needs no further work and nothing remains
            // of a row that `take` moved from.
            row.assign(static_cast<std::size_t>(columns), std::nullopt);
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c)) {
                    continue;
                }
                if (PQftype(result, c) == kBytesType) {
                    row[static_cast<std::size_t>(c)] = Unescaped(PQgetvalue(result, r, c));
                } else {
                    row[static_cast<std::size_t>(c)].emplace(
                        PQgetvalue(result, r, c),
                        static_cast<std::size_t>(PQgetlength(result, r, c)));
                }
            }
            take(row);
        }
    }

    static std::string Unescaped(const char* text) {
        std::size_t size = 0;
        // Turns the server's text form back into raw bytes, for example \x4142 into the two bytes
        // "AB". The size is returned separately because the bytes may contain zeros, and the
        // buffer is libpq's, to be released with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (bytes == nullptr) {
            throw JournalError(JournalErrorCode::Refused, "bytes the server sent are unreadable");
        }
        std::string unescaped(reinterpret_cast<const char*>(bytes), size);
        PQfreemem(bytes);
        return unescaped;
    }

    std::string shown_;
    PGconn* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& connection,
                                                      const std::string& shown) {
    return std::make_unique<PostgresConnection>(connection, shown);
}

}  // namespace tesmar
