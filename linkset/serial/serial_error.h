#pragma once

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

}  // namespace linkset
