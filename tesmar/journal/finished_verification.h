#pragma once

#include <filesystem>
#include <string>

#include "tesmar/journal/journal.h"

namespace tesmar {

// Who and where a verification was run.
struct BenchIdentity {
    std::string bench;       // the computer's name
    std::string loggedInAs;  // the user logged in
};

// This computer and its user (host name; the login name, else the user's name in the password
// database).
BenchIdentity ThisBench();

// The journal entry of a final protocol and its record file: serial number, kind, moment and
// verdict are read from the record (RecordFileError when it cannot be read).
NewJournalEntry FinishedVerification(std::string record, std::string protocol,
                                     std::string protocolName, const BenchIdentity& bench);

// The same from a final protocol file and the record file beside it, as Finish wrote them.
// RecordFileError when either cannot be read or the record is unusable.
NewJournalEntry FinishedVerificationFiles(const std::filesystem::path& protocol,
                                          const BenchIdentity& bench);

}  // namespace tesmar
