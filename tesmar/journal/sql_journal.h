#pragma once

#include <memory>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/sql_connection.h"

namespace tesmar {

// The journal in any database the connection reaches; the schema is created or brought up to
// date first (NewerSchema when it is newer than this program knows).
std::unique_ptr<Journal> OpenSqlJournal(std::unique_ptr<SqlConnection> connection);

// The schema version this program writes.
inline constexpr int kJournalSchemaVersion = 3;

}  // namespace tesmar
