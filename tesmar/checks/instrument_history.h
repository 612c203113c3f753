#pragma once

#include <string>
#include <vector>

#include "tesmar/checks/instruments_table.h"
#include "tesmar/core/profile.h"

namespace tesmar {

// Instrument names and last-verification texts remembered between runs, oldest first, under
// the profile keys `Tool1`... and `ToolLastCheck1`...
enum class InstrumentHistory { Names, LastChecks };

inline constexpr int kHistoryLimit = 10;

// The stored, non-empty values in key order (1 to 10), without gaps.
std::vector<std::string> ReadHistory(const Profile& profile, InstrumentHistory which);

// Adds the table's trimmed texts of the history's column that are not yet remembered (in row
// order, exact comparison), drops the oldest beyond ten and writes the rest from key 1 on;
// keys above the number written keep what they held.
void SaveHistory(Profile& profile, InstrumentHistory which, std::vector<std::string> history,
                 const InstrumentsTable& table);

}  // namespace tesmar
