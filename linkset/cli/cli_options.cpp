/*
 * Turns the command line into a CliOptions or into the reason for refusing it. ParseCliOptions
 * takes the arguments as name and value pairs, checks each value as it comes and stops at the
 * first error. Options not given stay empty, which is how the session tells a plain read from a
 * write. For the address only the digits are checked here; the session checks its range.
 */
#include "linkset/cli/cli_options.h"

#include <algorithm>
#include <charconv>

#include "linkset/flow/settings_cells.h"

namespace linkset {

const char* const kCliUsage =
    "usage: linkset-cli --port PORT [--speed TEXT] [--mode INDEX] [--address N] "
    "[--timeout SECONDS]\n"
    "  PORT     COM1 ... COM255 or a device path\n"
    "  TEXT     1200 2400 4800 9600 14400 19200 28800 38400 57600 76800 115200\n"
    "  INDEX    0 2 stop bits, 1 even parity, 2 odd parity, 3 8 bits\n"
    "  N        Modbus address 1 ... 255\n"
    "  SECONDS  time limit for the whole exchange, waiting for the loader included (default 60)\n";

namespace {

// An empty text fails, so a caller may look at text[0] after a success.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The match is exact: "9600" is found, "09600" is not.
std::optional<int> SpeedIndexOf(const std::string& text) {
    for (std::size_t i = 0; i < kSpeedTexts.size(); ++i) {
        if (kSpeedTexts[i] == text) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The whole text must be a number, so "60s" is refused because from_chars stops before the "s".
// Writing !(seconds > 0) also refuses NaN, for which seconds <= 0 would be false.
std::optional<std::chrono::milliseconds> TimeoutOf(const std::string& text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
        seconds > 24 * 3600) {
        return std::nullopt;
    }
    // Anything below a millisecond is cut off: 1.2345 gives 1234 ms.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

ParsedOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Tested before the name is looked at, so a last word without a value is refused whether
        // or not it is a known option.
        if (i + 1 >= arguments.size()) {
            return {std::nullopt, "missing value or unknown option: " + name};
        }
        const std::string& value = arguments[++i];
        if (name == "--port") {
            options.port = value;
        } else if (name == "--speed") {
            options.speedIndex = SpeedIndexOf(value);
            if (!options.speedIndex) {
                return {std::nullopt, "unknown speed: " + value};
            }
        } else if (name == "--mode") {
            // Exactly one digit is allowed: "3" passes and "03" does not.
            if (!AllDigits(value) || value.size() > 1 ||
                value[0] - '0' >= static_cast<int>(kFrameModeTexts.size())) {
                return {std::nullopt, "frame mode index must be 0 ... 3: " + value};
            }
            options.frameModeIndex = value[0] - '0';
        } else if (name == "--address") {
            if (!AllDigits(value)) {
                return {std::nullopt, "address must be a decimal number: " + value};
            }
            options.addressText = value;
        } else if (name == "--timeout") {
            const auto timeout = TimeoutOf(value);
            if (!timeout) {
                return {std::nullopt, "timeout must be a positive number of seconds: " + value};
            }
            options.timeout = *timeout;
        } else {
            return {std::nullopt, "unknown option: " + name};
        }
    }
    if (options.port.empty()) {
        return {std::nullopt, "--port is required"};
    }
    return {options, ""};
}

}  // namespace linkset
