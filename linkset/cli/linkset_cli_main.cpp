// Reads, and on request changes, the recorder's serial-port settings from a console.
#include <iostream>
#include <string>
#include <vector>

#include "linkset/cli/cli_options.h"
#include "linkset/cli/console_session.h"

#include "program_info.h"

int main(int argc, char** argv) {
    // Comes before parsing, which would refuse a lone --help as an option without a value.
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, linkset::kCliUsage)) {
        return *answered;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = linkset::ParseCliOptions(arguments);
    if (!parsed.options) {
        std::cerr << "linkset-cli: " << parsed.error << "\n" << linkset::kCliUsage;
        return linkset::kCliBadInput;
    }
    // The session refers to the options inside `parsed`, which stays alive until Run has returned.
    linkset::ConsoleSession session(*parsed.options, std::cout, std::cerr);
    return session.Run();
}
