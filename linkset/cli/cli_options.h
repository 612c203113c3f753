#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace linkset {

struct CliOptions {
    std::string port;
    std::optional<int> speedIndex;
    std::optional<int> frameModeIndex;
    // As typed; checked by the same rules as the dialog's address box.
    std::optional<std::string> addressText;
    std::chrono::milliseconds timeout{60000};

    bool WantsWrite() const { return speedIndex || frameModeIndex || addressText; }
};

struct ParsedOptions {
    std::optional<CliOptions> options;
    // Why the command line was refused; empty when accepted.
    std::string error;
};

ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments);

extern const char* const kCliUsage;

}  // namespace linkset
