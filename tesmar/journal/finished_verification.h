#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/journal/journal.h"

namespace tesmar {

// Who and where a verification was run.
struct BenchIdentity {
    std::string bench;       // the computer's name
    std::string loggedInAs;  // the user logged in
    // The run and position of a bench with several recorders; none for one recorder alone.
    std::optional<BenchRunPlace> run = std::nullopt;
};

// This computer and its user (host name; the login name, else the user's name in the password
// database).
BenchIdentity ThisBench();

// The journal's verdict on a verification, from the one verdict (tesmar/core/verdict.h) for the
// record's own kind: no result when the climate was out of norm, else passed or failed.
Verdict JournalVerdict(const VerificationRecord& record, const SignalStateTable& states,
                       const StepResults& steps);

// The journal entry of a final protocol and its record file: serial number, kind, moment and
// verdict are read from the record (RecordFileError when it cannot be read).
NewJournalEntry FinishedVerification(std::string record, std::string protocol,
                                     std::string protocolName, const BenchIdentity& bench);

// The journal entry of a final protocol Finish has just written, from the verification in memory
// and the bytes written at `moment`: nothing is read or parsed again. The same entry as the one
// read from the record written.
NewJournalEntry FinishedVerification(const VerificationRecord& record,
                                     const SignalStateTable& states, const StepResults& steps,
                                     const LocalTime& moment, std::string recordText,
                                     std::string protocol, std::string protocolName,
                                     const BenchIdentity& bench);

// The same from a final protocol file and the record file beside it, as Finish wrote them.
// RecordFileError when either cannot be read or the record is unusable.
NewJournalEntry FinishedVerificationFiles(const std::filesystem::path& protocol,
                                          const BenchIdentity& bench);

}  // namespace tesmar
