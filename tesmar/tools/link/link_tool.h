#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "tesmar/link/modbus_server.h"

namespace tesmar {

inline constexpr int kToolOk = 0;
inline constexpr int kToolCallFailed = 1;
inline constexpr int kToolUsage = 2;

// tesmar-link: one call to a recorder from the command line (arguments without the program
// name). Prints what was read to `out`, failures and usage to `err`; answers the exit status.
int RunLinkTool(std::span<const std::string> args, ModbusServer& server, std::ostream& out,
                std::ostream& err);

}  // namespace tesmar
