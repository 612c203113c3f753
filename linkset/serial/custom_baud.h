#pragma once

#include <cstdint>

namespace linkset {

// Speeds without a B-constant (28800 among them) go through termios2; kept in its own file
// because the kernel's termios2 header cannot share a translation unit with <termios.h>.
bool SetCustomBaud(int fd, std::uint32_t baudRate);
bool ReadCustomBaud(int fd, std::uint32_t& baudRate);

}  // namespace linkset
