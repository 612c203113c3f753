#pragma once

#include <string>

#include "emulators/loader/loader_line.h"

namespace emu {

// One line typed on the emulator's standard input, for example "off", "on", "drop 3",
// "garble 2", "silent", "talk", "protect", "unprotect", "version 1420", "blocks 504", "cell 1022",
// "cell 1022 5", "checksum". Returns the reply to print.
std::string ExecuteControlCommand(LoaderLine& line, const std::string& commandLine);

}  // namespace emu
