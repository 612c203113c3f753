/*
 * Turns the program's arguments into options and copies the debug and simulator settings into the
 * verification record. ParseCommandLine walks the list once; a flag whose value is the next
 * argument moves the iterator on, so that value is not examined as a flag.
 */
#include "tesmar/core/command_line.h"

#include <algorithm>
#include <cctype>

namespace tesmar {

namespace {

constexpr std::int32_t kSimulatedSerialNumber = 9;

std::string Lowercase(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes of non-ASCII text can be.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineOptions options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (argument->empty() || (argument->front() != '/' && argument->front() != '-')) {
            continue;
        }
        // Only one leading character is dropped, so "--journal" becomes "-journal"; hence the
        // paired spellings below.
        const std::string flag = Lowercase(argument->substr(1));
        if (flag == "journal" || flag == "-journal") {
            if (std::next(argument) != arguments.end()) {
                options.journal = *++argument;
            }
        } else if (flag.starts_with("journal=") || flag.starts_with("-journal=")) {
            // Cut from the argument as typed, not from the lowercased flag, so a path keeps its
            // case. The first "=" splits: "--journal=a=b" gives "a=b".
            options.journal = argument->substr(argument->find('=') + 1);
        } else if (flag == "resume" || flag == "-resume") {
            if (std::next(argument) != arguments.end()) {
                options.resume = *++argument;
            }
        } else if (flag.starts_with("resume=") || flag.starts_with("-resume=")) {
            options.resume = argument->substr(argument->find('=') + 1);
        } else if (flag == "debug") {
            options.debug = true;
        } else if (flag == "imitator") {
            options.imitator = true;
        }
    }
    return options;
}

void ApplyOptions(const CommandLineOptions& options, VerificationRecord& record) {
    record.debug = options.debug;
    record.simulator = options.imitator;
    if (options.imitator) {
        record.serialNumber = kSimulatedSerialNumber;
    }
}

}  // namespace tesmar
