#pragma once

#include <string>
#include <string_view>

namespace linkset {

// Why the last Open failed; the dialog only says "unavailable", the command-line tool says why.
enum class SerialError {
    None,
    BadParameters,
    CannotOpen,
    InUse,
    CannotConfigure,
    CannotStartReader,
};

std::string_view ToText(SerialError error);

// The system's reason in the operator's language; the number itself is added for the log
// ("нет доступа (errno 13)"). 0 gives an empty text.
std::string SystemErrorText(int systemError);

// The failure as the operator reads it: what failed, then the system's reason if there is one.
std::string Describe(SerialError error, int systemError);

}  // namespace linkset
