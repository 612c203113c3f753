#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tesmar/clock/clock.h"
#include "tesmar/journal/journal.h"

namespace tesmar {

// The words the journal's tools use for an entry's details on the command line and in listings:
// "passed", "failed", "no-result"; "primary", "periodic"; "not-sent", "in-upload", "sent".
std::string_view VerdictWord(Verdict verdict);
std::string_view KindWord(VerificationKind kind);
std::string_view RegistryStateWord(RegistryState state);
std::optional<Verdict> ParseVerdictWord(std::string_view word);
std::optional<VerificationKind> ParseKindWord(std::string_view word);
std::optional<RegistryState> ParseRegistryStateWord(std::string_view word);

// "YYYY-MM-DD" of a day that exists; nothing for anything else.
std::optional<LocalTime> ParseDay(std::string_view text);
std::string DayText(const LocalTime& time);     // "2026-12-15"
std::string MomentText(const LocalTime& time);  // "2026-12-15 09:05"
std::string SerialText(int serialNumber);       // five digits as on the protocol: "00123"

// The registry state as a person reads it: "not sent", "in upload.xml of 2026-12-15",
// "sent in upload.xml of 2026-12-15".
std::string RegistryStatusText(const RegistryStatus& status);

}  // namespace tesmar
