#pragma once

#include <string>
#include <vector>

namespace tesmar {

// The two options of the wizard's command line.
struct CommandLineOptions {
    bool debug = false;
    bool imitator = false;
};

// Flags start with "/" or "-" and are compared without regard to case; plain arguments and
// unknown flags are ignored so that a stray file name never stops the program.
// `arguments` excludes the program name.
CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tesmar
