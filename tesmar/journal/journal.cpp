/*
 * Turns what a user wrote about where the journal is kept into an open Journal, and supplies
 * content hashes, error texts and the default answers for uploads. A location passes from
 * ChooseJournalLocation to ParseJournalLocation, which tells a server from a file, and then to
 * OpenJournal, which picks the matching connection. DisplayedJournalLocation and JournalIdentity
 * turn a location back into text with secrets masked, so their result is for showing and
 * comparing, not for connecting. No state is kept between calls: the environment is read again
 * each time.
 */
#include "tesmar/journal/journal.h"

#include <libpq-fe.h>
#include <openssl/evp.h>

#include <cstdlib>

#include "tesmar/journal/sql_connection.h"
#include "tesmar/journal/sql_journal.h"

namespace tesmar {
namespace {

constexpr const char* kLocationVariable = "TESMAR_JOURNAL";

// "host=db dbname=lab" names a server, "./a=b.sqlite" a file. A bare "a=b.sqlite" counts as a
// connection string, so such a file has to be written with its folder.
bool NamesServer(std::string_view text) {
    if (text.starts_with("postgresql://") || text.starts_with("postgres://")) {
        return true;
    }
    // key=value words; a path that happens to hold "=" starts like a path.
    return text.find('=') != std::string_view::npos && !text.starts_with('/') &&
           !text.starts_with('.') && !text.starts_with('~');
}

// Works on the text of the path alone, so the file need not exist and symbolic links are not
// resolved: "/data/x/../j.sqlite" becomes "/data/j.sqlite".
std::filesystem::path AbsoluteFile(std::string_view file) {
    std::error_code ignored;  // without a working folder the path stays as written
    const std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
    return (absolute.empty() ? std::filesystem::path(file) : absolute).lexically_normal();
}

bool SameFile(std::string_view a, std::string_view b) {
    return AbsoluteFile(a) == AbsoluteFile(b);
}

// libpq marks the options that hold secrets (password, sslpassword, ...) with '*'.
bool Secret(const PQconninfoOption& option) {
    const std::string_view keyword = option.keyword;
    return (option.dispchar != nullptr && std::string_view(option.dispchar) == "*") ||
           keyword == "password" || keyword == "sslpassword";
}

std::filesystem::path DataHome() {
    // A relative or empty XDG_DATA_HOME is passed over, so the data folder does not move with the
    // working folder on its account.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share";
}

}  // namespace

// The protocol's bytes play no part in the id: the same record offered with a different protocol
// still names the same entry.
std::string JournalEntryId(std::string_view record) {
    return ContentHash(record);
}

std::string ContentHash(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest returns 1 on success and sets `size` to the digest's length, 32 bytes for
    // SHA-256, which gives 64 hex digits.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw JournalError(JournalErrorCode::Malformed, "the hash cannot be computed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0x3f is written as "3f".
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0x0f];
    }
    return id;
}

std::string_view JournalErrorText(JournalErrorCode code) {
    switch (code) {
        case JournalErrorCode::Unreachable:
            return "Журнал поверок недоступен";
        case JournalErrorCode::Refused:
            return "Журнал поверок отклонил изменение";
        case JournalErrorCode::NotFound:
            return "В журнале поверок нет такой записи";
        case JournalErrorCode::NewerSchema:
            return "Журнал поверок ведёт более новая версия программы";
        case JournalErrorCode::Malformed:
            return "Запись не может быть внесена в журнал поверок";
        case JournalErrorCode::Unreadable:
            return "Запись журнала поверок не читается";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so that a
    // compiler can warn when a new code lacks its text.
    return "Ошибка журнала поверок";
}

// The code is kept beside the text so that callers can branch on it, as JournalDelivery::SendQueue
// does for Unreachable.
JournalError::JournalError(JournalErrorCode code, const std::string& detail)
    : std::runtime_error(std::string(JournalErrorText(code)) + ": " + detail), code_(code) {}

// Only builds the path; nothing is created here.
std::filesystem::path JournalDataFolder() {
    return DataHome() / "tesmar";
}

JournalLocation DefaultJournalLocation() {
    return {JournalLocation::Kind::SQLite, (JournalDataFolder() / "journal.sqlite").string()};
}

JournalLocation ParseJournalLocation(std::string_view text) {
    const JournalLocation standard = DefaultJournalLocation();
    if (text.empty()) {
        return standard;
    }
    if (NamesServer(text)) {
        return {JournalLocation::Kind::PostgreSQL, std::string(text), false};
    }
    // The path is kept as typed, and a relative one stays relative. Typing out the default path
    // gives the same permission to create the file as leaving the text empty.
    return {JournalLocation::Kind::SQLite, std::string(text), SameFile(text, standard.target)};
}

JournalLocation ChooseJournalLocation(const std::optional<std::string>& commandLine,
                                      const std::optional<std::string>& settings) {
    // An empty value counts as not given, here and for the environment variable, so the choice
    // falls through to the next source; with all of them empty, ParseJournalLocation returns the
    // default.
    if (commandLine && !commandLine->empty()) {
        return ParseJournalLocation(*commandLine);
    }
    if (const char* variable = std::getenv(kLocationVariable); variable != nullptr && *variable) {
        return ParseJournalLocation(variable);
    }
    return ParseJournalLocation(settings.value_or(""));
}

std::string DisplayedJournalLocation(const JournalLocation& location) {
    if (location.kind == JournalLocation::Kind::SQLite) {
        return location.target;
    }
    // libpq reads both forms; shown again as key=value words, any password masked.
    PQconninfoOption* options = PQconninfoParse(location.target.c_str(), nullptr);
    // The string did not parse, so its secrets cannot be told apart from the rest; a fixed text is
    // returned instead of the raw string, which may hold a password.
    if (options == nullptr) {
        return "(unreadable PostgreSQL connection string)";
    }
    std::string shown;
    // The array ends at an option without a keyword. It lists the options in libpq's own order, so
    // "dbname=lab host=db" and "host=db dbname=lab" give the same text, which JournalIdentity
    // relies on.
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        // PQconninfoParse fills in no defaults: an option the string did not set has no value and
        // is left out.
        if (option->val == nullptr) {
            continue;
        }
        shown += (shown.empty() ? "" : " ") + std::string(option->keyword) + "=" +
                 (Secret(*option) ? std::string("***") : std::string(option->val));
    }
    PQconninfoFree(options);
    return shown;
}

// Because the password's value is masked, changing it leaves the identity as it was, and entries
// queued under that identity still match. Changing the text made here would part them from their
// journal.
std::string JournalIdentity(const JournalLocation& location) {
    if (location.kind == JournalLocation::Kind::SQLite) {
        return AbsoluteFile(location.target).string();
    }
    return DisplayedJournalLocation(location);
}

// A journal that keeps no uploads (a wrapper in a test, say) refuses them.
std::vector<std::string> Journal::RecordUploads(const std::vector<NewUpload>&, const std::string&,
                                                const std::string&, bool) {
    throw JournalError(JournalErrorCode::Refused, "this journal keeps no uploads");
}
void Journal::MarkUploadWritten(const std::string&) {
    throw JournalError(JournalErrorCode::Refused, "this journal keeps no uploads");
}
// Unlike the calls that change something, listing does not throw: for a journal without uploads,
// an empty list is the true answer.
std::vector<Upload> Journal::Uploads(const std::optional<std::string>&,
                                     const std::optional<UploadState>&) const {
    return {};
}
void Journal::ConfirmUpload(const std::string&) {
    throw JournalError(JournalErrorCode::Refused, "this journal keeps no uploads");
}
void Journal::WithdrawUpload(const std::string&) {
    throw JournalError(JournalErrorCode::Refused, "this journal keeps no uploads");
}

// `createIfMissing` matters for SQLite only. The real connection string goes along with its masked
// form, and the two must not be swapped.
std::unique_ptr<Journal> OpenJournal(const JournalLocation& location) {
    if (location.kind == JournalLocation::Kind::PostgreSQL) {
        return OpenSqlJournal(
            OpenPostgresConnection(location.target, DisplayedJournalLocation(location)));
    }
    return OpenSqlJournal(OpenSqliteConnection(location.target, location.createIfMissing));
}

}  // namespace tesmar
