#include "emulators/recorder/emulator_options.h"

#include <charconv>
#include <functional>
#include <map>

namespace emu {
namespace {

template <typename T>
std::optional<T> Integer(std::string_view text, T low, T high) {
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> PasswordValue(std::string_view digits) {
    if (digits.size() != 8) {
        return std::nullopt;
    }
    const auto high = Integer<std::uint32_t>(digits.substr(0, 4), 0, 9999);
    const auto low = Integer<std::uint32_t>(digits.substr(4), 0, 9999);
    if (!high || !low) {
        return std::nullopt;
    }
    return (*high << 16) | *low;
}

std::string Usage() {
    return "usage: recorder-emulator [options]\n\n"
           "A recorder and its calibrator behind a Modbus line. Control commands are read from\n"
           "standard input; type help for the list.\n"
           "  --link PATH        make PATH a symbolic link to the pseudo-terminal\n"
           "  --device DEV       serve a serial device instead of a pseudo-terminal\n"
           "  --baud N           bit rate of --device (default 115200)\n"
           "  --framing ascii|rtu  Modbus framing (default ascii: 7 data bits)\n"
           "  --address N        Modbus address 1-255 (default 1)\n"
           "  --serial N         serial number 1-2147483647 (default 1)\n"
           "  --password DIGITS  eight digits (default " +
           std::string(kDefaultPassword) +
           ")\n"
           "  --model 2|1        2: ВМ7.14 (default), 1: ВМ7.13\n"
           "  --busy-ms N        busy time after a mode change but 0 to 1, ms (default 200)\n"
           "  --control SOCKET   also take control commands on a UNIX socket\n"
           "  --window           show the calibrator window\n"
           "  --seed N           seed of the measurement noise (default 1)\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    EmulatorOptions o;
    o.recorder.password = *PasswordValue(kDefaultPassword);
    using Setter = std::function<bool(const std::string&)>;
    const auto text = [](std::string& field) {
        return [&field](const std::string& v) {
            field = v;
            return !v.empty();
        };
    };
    const auto number = [](auto& field, auto low, auto high) {
        return [&field, low, high](const std::string& v) {
            const auto n = Integer<decltype(low)>(v, low, high);
            if (n) {
                field = static_cast<std::remove_reference_t<decltype(field)>>(*n);
            }
            return n.has_value();
        };
    };
    int busyMs = 200;
    const std::map<std::string, Setter> valued = {
        {"--link", text(o.link)},
        {"--device", text(o.device)},
        {"--control", text(o.control)},
        {"--baud", number(o.baud, 50, 4000000)},
        {"--address", number(o.address, 1, 255)},
        {"--serial", number(o.recorder.serialNumber, 1u, 2147483647u)},
        {"--busy-ms", number(busyMs, 0, 60000)},
        {"--seed", number(o.seed, 0u, 4294967295u)},
        {"--model",
         [&o](const std::string& v) {
             if (v != "1" && v != "2") {
                 return false;
             }
             o.recorder.model =
                 v == "1" ? tesmar::kRecorderModelVm713 : tesmar::kRecorderModelVm714;
             return true;
         }},
        {"--framing",
         [&o](const std::string& v) {
             if (v != "ascii" && v != "rtu") {
                 return false;
             }
             o.framing = v == "rtu" ? tesmar::FramingKind::Rtu : tesmar::FramingKind::Ascii;
             return true;
         }},
        {"--password",
         [&o](const std::string& v) {
             const auto value = PasswordValue(v);
             if (value) {
                 o.recorder.password = *value;
             }
             return value.has_value();
         }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            return {std::nullopt, Usage(), true};
        }
        if (a == "--window") {
            o.window = true;
            continue;
        }
        const auto it = valued.find(a);
        if (it == valued.end()) {
            return {std::nullopt, "unknown option " + a + "\n" + Usage(), false};
        }
        if (i + 1 >= args.size()) {
            return {std::nullopt, a + " needs a value\n" + Usage(), false};
        }
        if (!it->second(args[++i])) {
            return {std::nullopt, "bad value for " + a + ": " + args[i] + "\n" + Usage(), false};
        }
    }
    if (!o.link.empty() && !o.device.empty()) {
        return {std::nullopt, "--link and --device exclude each other\n" + Usage(), false};
    }
    o.recorder.busyAfterModeChange = std::chrono::milliseconds(busyMs);
    return {o, {}, false};
}

}  // namespace emu
