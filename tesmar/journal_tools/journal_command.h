#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/shell.h"

namespace tesmar {

inline constexpr int kJournalCommandFailed = 1;
inline constexpr int kJournalCommandUsage = 2;

// The usage and help text.
std::string JournalCommandUsage();

// Runs one command of tesmar-journal (its arguments without the program's name): opens the
// journal named by --journal, TESMAR_JOURNAL, the wizard's setting (`journalSetting`) or the
// default, does the command, and prints what it did. Returns the exit status: 0 done, 1 refused
// or failed (the reason on `err`), 2 a wrong command line.
int RunJournalCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err, ShellOpener& opener, const Clock& clock,
                      const std::optional<std::string>& journalSetting = std::nullopt);

}  // namespace tesmar
