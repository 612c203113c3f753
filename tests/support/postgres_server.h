#pragma once

#include <filesystem>
#include <string>

namespace tesmar::testing {

// A PostgreSQL server of its own for a test program: a fresh cluster in a temporary folder,
// reachable only through a Unix socket there, run as `nobody` when the tests run as root (the
// server refuses root). Throws std::runtime_error with the reason when it cannot start, so a
// missing server fails the tests instead of skipping them.
class PostgresServer {
public:
    // `durable`: writes reach the disk (fsync on), as on a lab's server; tests leave it off.
    explicit PostgresServer(bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A libpq connection string for `database` as the cluster's superuser, or as `user`.
    std::string Connection(const std::string& database = "postgres",
                           const std::string& user = kSuperuser) const;

    // Runs SQL through psql as the superuser; throws with psql's output when it fails.
    void Sql(const std::string& sql, const std::string& database = "postgres") const;

    // A new, empty database; each test takes its own.
    std::string CreateDatabase();

    static constexpr const char* kSuperuser = "journal_admin";

private:
    std::filesystem::path folder_;
    int databases_ = 0;
};

}  // namespace tesmar::testing
