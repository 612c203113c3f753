#pragma once

#include <optional>
#include <string>

#include "tesmar/journal/journal.h"

namespace tesmar {

// The wizard's "journal" setting, read from where the wizard keeps it (organisation "Kvirta",
// key "tesmar"); nothing when it is not set or empty.
std::optional<std::string> WizardJournalSetting();

// The journal a tool works with: its --journal, else TESMAR_JOURNAL, else the wizard's setting,
// else the default. The wizard and its tools so always name the same journal.
JournalLocation ToolJournalLocation(const std::optional<std::string>& commandLine);

}  // namespace tesmar
