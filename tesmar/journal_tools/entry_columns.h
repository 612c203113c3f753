#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// The columns in which the journal's tools show entries: the listing, the CSV export, the window.
enum class EntryColumn {
    Verified,
    Serial,
    Kind,
    Verdict,
    Bench,
    Run,  // a run of several recorders: its id and the position, "RUN/N"; empty for one alone
    LoggedInAs,
    Metrologist,
    Owner,
    Sticker,
    Registry,
    Id,
};
inline constexpr int kEntryColumnCount = 12;

std::string_view EntryColumnTitle(EntryColumn column);

// The cell as shown; every text sorts as its value does (days as YYYY-MM-DD, serial numbers in
// five digits).
std::string EntryCell(const JournalEntry& entry, EntryColumn column);

// The titles, then one row per entry: the table the CSV export writes (every column but Run, so
// that the export keeps the layout it had before runs of several recorders).
std::vector<std::vector<std::string>> EntryTable(const std::vector<JournalEntry>& entries);

}  // namespace tesmar
