#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "tesmar/link/modbus_server.h"

namespace tesmar {

inline constexpr int kToolOk = 0;
inline constexpr int kToolCallFailed = 1;
inline constexpr int kToolUsage = 2;

inline constexpr const char* kLinkToolUsage =
    "usage: tesmar-link --line PORT,BAUD,PARITY,BITS,STOP --address N [--trace] COMMAND\n"
    "  PORT is COMn or a device path; 7 data bits speak Modbus ASCII, 8 speak RTU\n"
    "commands:\n"
    "  identify              the seven identification values\n"
    "  read REG COUNT        holding registers\n"
    "  input REG COUNT       measurement (input) registers\n"
    "  write REG VALUE...    write registers, then print what the recorder holds there\n"
    "  clock                 the recorder's clock (registers 690-691)\n"
    "  mode                  the operating mode (register 518)\n";

// tesmar-link: one call to a recorder from the command line (arguments without the program
// name). Prints what was read to `out`, failures and usage to `err`; answers the exit status.
int RunLinkTool(std::span<const std::string> args, ModbusServer& server, std::ostream& out,
                std::ostream& err);

}  // namespace tesmar
