/*
 * Carries out one recorder command per run. Parse turns the arguments into an Invocation or a
 * problem text, RunLinkTool then opens the port, and Run makes a single server call and prints the
 * answer. Parse also checks how many numbers each command has, and Run relies on that when it
 * indexes them unchecked. Usage errors are found before the port is touched and have an exit
 * status of their own.
 */
#include "tesmar/tools/link/link_tool.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <vector>

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {
namespace {

// A register or value must fit 16 bits, signed or not; larger counts are left for the
// server to refuse with its own text.
constexpr long kMinArgument = -32768;
// Both spellings of a 16-bit pattern pass, so -1 and 65535 are accepted alike.
constexpr long kMaxArgument = 65535;

// The whole text must be a decimal number: from_chars stops at the first other character, so "12x"
// and "0x10" fail the `end` test. It takes no leading space or '+', and an empty text is an error.
std::optional<int> Integer(const std::string& text, long low = kMinArgument,
                           long high = kMaxArgument) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// `numbers` holds what follows the command: register and count for "read" and "input", register
// and then the values for "write".
struct Invocation {
    std::string line;
    int address = 0;
    bool trace = false;
    std::string command;
    std::vector<int> numbers;
};

std::optional<Invocation> Parse(std::span<const std::string> args, std::string& problem) {
    Invocation inv;
    bool haveAddress = false;
    std::size_t i = 0;
    // Options must come before the command, as the loop stops at the first argument without "--".
    // A later "--trace" is refused as not being a number, while "-5" is read as one.
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        if (args[i] == "--trace") {
            inv.trace = true;
        } else if ((args[i] == "--line" || args[i] == "--address") && i + 1 < args.size()) {
            // The upper bound of the address is the largest 32-bit int, so Integer's cast loses
            // nothing and a smaller but unsuitable address is left to the server.
            if (args[i] == "--line") {
                inv.line = args[++i];
            } else if (const auto a = Integer(args[++i], 0, 0x7FFFFFFF)) {
                inv.address = *a;
                haveAddress = true;
            } else {
                problem = "bad address: " + args[i];
                return std::nullopt;
            }
        } else {
            problem = "unknown or incomplete option: " + args[i];
            return std::nullopt;
        }
    }
    // Reaching the end of the arguments here means that no command was given.
    if (inv.line.empty() || !haveAddress || i == args.size()) {
        problem = "--line, --address and a command are needed";
        return std::nullopt;
    }
    inv.command = args[i++];
    for (; i < args.size(); ++i) {
        const auto n = Integer(args[i]);
        if (!n) {
            problem = "not a 16-bit number: " + args[i];
            return std::nullopt;
        }
        inv.numbers.push_back(*n);
    }
    const std::size_t given = inv.numbers.size();
    // A count must be positive because Run sizes an array with it; a negative one would become a
    // huge unsigned size.
    const bool shapeOk =
        ((inv.command == "identify" || inv.command == "clock" || inv.command == "mode") &&
         given == 0) ||
        ((inv.command == "read" || inv.command == "input") && given == 2 && inv.numbers[1] > 0) ||
        (inv.command == "write" && given >= 2);
    if (!shapeOk) {
        problem = "wrong command or arguments: " + inv.command;
        return std::nullopt;
    }
    return inv;
}

// Labels each value with its own register: two values from 690 print as "690: ..." and "691: ...".
void PrintRegisters(std::ostream& out, int first, const RegisterArray& values) {
    for (std::size_t i = 0; i < values.Size(); ++i) {
        out << first + static_cast<int>(i) << ": " << values.Get(i) << '\n';
    }
}

// Runs the command; false when the server call failed.
bool Run(const Invocation& inv, ModbusServer& server, std::ostream& out) {
    const int address = inv.address;
    if (inv.command == "identify") {
        Identification id{};
        if (!server.Identify(address, id)) {
            return false;
        }
        for (std::size_t i = 0; i < id.size(); ++i) {
            out << i + 1 << ": " << id[i] << '\n';
        }
        return true;
    }
    if (inv.command == "clock") {
        // The clock spans two registers, fetched in one request and joined into a count of seconds
        // before formatting.
        RegisterArray clock(2);
        if (!server.RegisterRequest(address, kCodeReadRegisters, kRegClock, 2, clock)) {
            return false;
        }
        out << FormatRecorderTime(RecorderTimeOf(RecorderSeconds(clock.Get(0), clock.Get(1))))
            << '\n';
        return true;
    }
    if (inv.command == "mode") {
        RegisterArray mode(1);
        if (!server.ReadRegisters(address, kRegOperatingMode, 1, mode)) {
            return false;
        }
        out << mode.Get(0) << '\n';
        return true;
    }
    const int reg = inv.numbers[0];
    if (inv.command == "write") {
        // For "write 100 7 8" the numbers are 100, 7 and 8: the first is the start register and
        // the other two fill the array. The same array is handed to the request and printed after
        // it.
        RegisterArray values(inv.numbers.size() - 1);
        values.PutAll(std::span(inv.numbers).subspan(1));
        if (!server.RegisterRequest(address, kCodeWriteReadRegisters, reg,
                                    static_cast<int>(values.Size()), values)) {
            return false;
        }
        PrintRegisters(out, reg, values);
        return true;
    }
    const int count = inv.numbers[1];
    RegisterArray values(static_cast<std::size_t>(count));
    // The two commands differ only in the server call; printing and the handling of failure are
    // shared.
    const int ok = inv.command == "read"
                       ? server.ReadRegisters(address, reg, count, values)
                       : server.RegisterRequest(address, kCodeReadMeasurements, reg, count, values);
    if (ok) {
        PrintRegisters(out, reg, values);
    }
    return ok != 0;
}

}  // namespace

int RunLinkTool(std::span<const std::string> args, ModbusServer& server, std::ostream& out,
                std::ostream& err) {
    std::string problem;
    const auto inv = Parse(args, problem);
    if (!inv) {
        err << "tesmar-link: " << problem << '\n' << kLinkToolUsage;
        return kToolUsage;
    }
    // Set before the port is opened, so the trace level is in place for the first call.
    if (inv->trace) {
        server.SetTrace(kTraceFrames);
    }
    // Run is skipped when the port does not open, and either failure is reported through the
    // server's last error text.
    if (!server.OpenPort(inv->line) || !Run(*inv, server, out)) {
        err << server.LastErrorText() << '\n';
        return kToolCallFailed;
    }
    return kToolOk;
}

}  // namespace tesmar
