/*
 * Connects the link tool to the system clock, a ModbusClient and the standard streams, and returns
 * its answer as the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/tools/link/link_tool.h"

#include "program_info.h"

int main(int argc, char** argv) {
    if (const auto answered =
            program_info::AnswerHelpOrVersion(argc, argv, tesmar::kLinkToolUsage)) {
        return *answered;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Declared before the client that is given it, so it outlives the client.
    tesmar::SystemClock clock;
    tesmar::ModbusClient client(clock, std::cerr);
    return tesmar::RunLinkTool(args, client, std::cout, std::cerr);
}
