#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tesmar/journal/journal.h"

namespace tesmar {

// The options that select journal entries, the same in every tool over the journal.
inline constexpr const char* kFilterOptionsHelp =
    "  --serial NUMBER     the recorder's serial number (42 and 00042 are the same)\n"
    "  --from YYYY-MM-DD   verified on this day or later\n"
    "  --to YYYY-MM-DD     verified on this day or earlier\n"
    "  --verdict VERDICT   passed, failed or no-result\n"
    "  --kind KIND         primary or periodic\n"
    "  --bench NAME        run on this bench (computer)\n"
    "  --state STATE       registry state: not-sent, in-upload or sent\n";

// A value the command line gives that cannot be used; the message names the option.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for the options above (each takes a value).
bool IsFilterOption(std::string_view option);

// Narrows the filter by one of the options above; an OptionError for a value it refuses.
void TakeFilterOption(std::string_view option, const std::string& value, JournalFilter& filter);

}  // namespace tesmar
