#pragma once

#include <optional>

namespace tesmar {

// Speeds without a Bxxx constant (28800 among them) need termios2 with BOTHER, whose kernel
// header cannot share a translation unit with <termios.h>; hence this separate pair.
bool SetCustomBaud(int fd, int baud);
std::optional<int> ReadCustomBaud(int fd);

}  // namespace tesmar
