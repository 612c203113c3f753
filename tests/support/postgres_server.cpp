/*
 * Runs a throwaway PostgreSQL server in a temporary folder, reached through a Unix socket there.
 * The constructor creates the cluster and waits for the server to start, Sql() and
 * CreateDatabase() then work on it through psql, and the destructor stops it and deletes the
 * folder. Every outside program goes through RunAs(), and a failed setup step or statement becomes
 * an exception carrying the program's log.
 */
#include "tests/support/postgres_server.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace tesmar::testing {
namespace {

// Programs are started with execv, which does not search PATH, so each is named by its full path
// from here.
const std::filesystem::path kBinaries = "/usr/lib/postgresql/15/bin";

// Runs a program (as `nobody` when we are root) and returns its exit status; its output goes to
// `log`.
int RunAs(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("PostgreSQL test server: fork failed");
    }
    if (child == 0) {
        // PostgreSQL refuses to run as root. Groups and group id are dropped before the user id,
        // because after setuid the process may no longer change them.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
                ::_exit(126);
            }
        }
        const std::string out = log.string();
        // Opened for appending, so successive runs share one log. The child leaves through _exit
        // to avoid running the parent's exit handlers.
        if (std::FILE* file = std::freopen(out.c_str(), "a", stdout); file == nullptr) {
            ::_exit(126);
        }
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Repeated because a signal can interrupt the wait.
    while (::waitpid(child, &status, 0) < 0) {
    }
    // A program killed by a signal has no exit code; 128 keeps it from passing for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

PostgresServer::PostgresServer(bool durable) {
    for (const char* program : {"initdb", "pg_ctl", "postgres", "psql"}) {
        const std::filesystem::path path = kBinaries / program;
        if (!std::filesystem::exists(path)) {
            throw std::runtime_error(path.string() +
                                     " is missing: install Debian's postgresql (scripts/setup)");
        }
    }
    // Short: the socket's path must fit in 107 bytes.
    std::string pattern = "/tmp/pgjournal-XXXXXX";
    // mkdtemp writes the final name into `pattern` and makes the folder for its owner only, hence
    // the change of owner below when running as root.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("PostgreSQL test server: no temporary folder");
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("PostgreSQL test server: cannot hand the folder to nobody");
        }
    }
    const std::filesystem::path log = folder_ / "server.log";
    const std::string data = (folder_ / "data").string();
    if (RunAs({(kBinaries / "initdb").string(), "-D", data, "-U", kSuperuser, "--auth=trust", "-E",
               "UTF8", "--locale=C", "--no-sync"},
              log) != 0) {
        throw std::runtime_error("initdb failed:\n" + FileText(log));
    }
    // No TCP at all; without `durable`, fsync off because the folder is thrown away anyway.
    const std::string options = "-c listen_addresses='' -c unix_socket_directories='" +
                                folder_.string() + "' -c max_connections=40" +
                                (durable ? "" : " -c fsync=off");
    // With -w, pg_ctl returns once the server is ready or after 60 seconds, so tests can connect
    // straight away.
    if (RunAs({(kBinaries / "pg_ctl").string(), "-D", data, "-o", options, "-l",
               (folder_ / "postgres.log").string(), "-w", "-t", "60", "start"},
              log) != 0) {
        throw std::runtime_error("pg_ctl start failed:\n" + FileText(log) +
                                 FileText(folder_ / "postgres.log"));
    }
}

PostgresServer::~PostgresServer() {
    // An immediate stop skips the shutdown checkpoint, as the data is about to go; -w holds back
    // the deletion until the server has ended.
    RunAs({(kBinaries / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "immediate",
           "-w", "stop"},
          folder_ / "server.log");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresServer::Connection(const std::string& database, const std::string& user) const {
    // libpq takes a host that begins with a slash as the socket's folder.
    return "host=" + folder_.string() + " dbname=" + database + " user=" + user;
}

void PostgresServer::Sql(const std::string& sql, const std::string& database) const {
    const std::filesystem::path log = folder_ / "psql.log";
    // RunAs() appends, so the old log is removed to leave only this statement's output in the
    // error.
    std::filesystem::remove(log);
    if (RunAs({(kBinaries / "psql").string(), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d",
               Connection(database), "-c", sql},
              log) != 0) {
        throw std::runtime_error("psql failed on: " + sql + "\n" + FileText(log));
    }
}

std::string PostgresServer::CreateDatabase() {
    // The counter rises before use, so each call on this server gets a new name.
    const std::string name = "journal" + std::to_string(++databases_);
    Sql("CREATE DATABASE " + name);
    return name;
}

}  // namespace tesmar::testing
