#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tesmar/core/verification_record.h"

namespace tesmar {

// The options of the wizard's command line.
struct CommandLineOptions {
    bool debug = false;
    bool imitator = false;
    std::optional<std::string> journal = std::nullopt;  // where the lab's journal is kept
    std::optional<std::string> resume = std::nullopt;   // a verification kept aside, taken back
};

// Flags start with "/" or "-" and are compared without regard to case; plain arguments and
// unknown flags are ignored so that a stray file name never stops the program.
// The journal's location follows its flag, as "/journal LOCATION", "--journal LOCATION" or
// "--journal=LOCATION"; the file of a verification to take back likewise follows "resume".
// `arguments` excludes the program name.
CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments);

// Copies the options into the record. The simulator stands for recorder number 9; filling the
// accumulators with simulated results is the simulator's own step after this one.
void ApplyOptions(const CommandLineOptions& options, VerificationRecord& record);

}  // namespace tesmar
