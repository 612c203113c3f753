/*
 * Turns the command line into checked options, or into a text to show instead. The first pass over
 * the arguments applies options of the whole bench at once and keeps the per-recorder ones as
 * text, because the number of recorders may come later on the line. The second pass gives each
 * recorder its value, numbers serials, addresses and links on from recorder 1 where a single value
 * has to serve several, and then looks for clashes. The numbering has to come before the checks
 * for shared links and addresses, as it can produce a clash itself.
 */
#include "emulators/recorder/emulator_options.h"

#include <charconv>
#include <functional>
#include <map>

namespace emu {
namespace {

// Both bounds are inclusive and the whole text must be the number. With an unsigned T a minus sign
// is refused rather than wrapped, as from_chars does not take one there.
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

// Each half of four decimal digits becomes a number in 16 bits of its own: "00120034" gives 12 and
// 34, so 12 * 65536 + 34 = 786466. Exactly eight characters are required, so leading zeros must be
// typed.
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

// The default password comes from its constant, but the other defaults and ranges are written out
// in the text, so a change to one in ParseOptions has to be repeated here.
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
           "  --seed N           seed of the measurement noise (default 1)\n"
           "\n"
           "A bench of several recorders fed by the one calibrator:\n"
           "  --recorders N      N recorders, 1-8 (default 1), each on a line of its own\n"
           "  --bus              all on recorder 1's line, an RS-485 bus, each at its own address\n"
           "The options above but --busy-ms, --control, --window and --seed take one value for\n"
           "every recorder or a comma-separated value per recorder (e.g. --serial 5,9,7). One\n"
           "--link PATH links recorder k > 1 at PATH-k; one --serial N numbers them N, N+1, ...;\n"
           "on a bus one --address N gives them N, N+1, ... A bus has one line: its --link,\n"
           "--device, --baud and --framing take one value. Control commands go to recorder 1\n"
           "unless prefixed with 'recorder K'.\n";
}

namespace {

// Empty items are kept: "5," gives "5" and "", and an empty text gives one empty item. A stray
// comma therefore shows up as a wrong count or a bad value instead of vanishing.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        // When no comma is left, npos serves as the length and substr takes everything to the end.
        items.push_back(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
        if (comma == std::string::npos) {
            return items;
        }
        begin = comma + 1;
    }
}

// No options and a false last field mark an error; --help also returns no options but sets that
// field.
ParsedOptions Refused(const std::string& why) {
    return {std::nullopt, why + "\n" + Usage(), false};
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    EmulatorOptions o;
    using Setter = std::function<bool(const std::string&)>;
    // Makes a setter tied to one field by reference, so the setter must not outlive the options.
    // An empty value counts as bad.
    const auto text = [](std::string& field) {
        return [&field](const std::string& v) {
            field = v;
            return !v.empty();
        };
    };
    // The type of the bounds decides how the text is parsed, and the result is then cast to the
    // field's type. The bounds must therefore fit the field: the seed uses unsigned ones because
    // 4294967295 does not fit an int. A refused value leaves the field alone.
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
        {"--control", text(o.control)},
        {"--busy-ms", number(busyMs, 0, 60000)},
        {"--seed", number(o.seed, 0u, 4294967295u)},
        {"--recorders", number(o.recorders, 1, 8)},
    };

    // Options of each recorder: one value for all, or one per recorder.
    using ItemSetter = std::function<bool(PositionOptions&, const std::string&)>;
    // Takes a pointer to a member rather than a field, because the recorder to be set is known
    // only when the setter is called. Reaching number by reference is fine while both stay local
    // to this function.
    const auto positional = [&](auto member, auto low, auto high) -> ItemSetter {
        return [member, low, high, &number](PositionOptions& p, const std::string& v) {
            return number(p.*member, low, high)(v);
        };
    };
    const std::map<std::string, ItemSetter> perRecorder = {
        {"--link", [](PositionOptions& p, const std::string& v) { return !(p.link = v).empty(); }},
        {"--device",
         [](PositionOptions& p, const std::string& v) { return !(p.device = v).empty(); }},
        {"--baud", positional(&PositionOptions::baud, 50, 4000000)},
        {"--address", positional(&PositionOptions::address, 1, 255)},
        {"--serial",
         [&number](PositionOptions& p, const std::string& v) {
             // The serial number sits in the nested recorder settings, which a pointer to a member
             // of PositionOptions cannot name, hence a setter of its own.
             return number(p.recorder.serialNumber, 1u, 2147483647u)(v);
         }},
        {"--model",
         [](PositionOptions& p, const std::string& v) {
             if (v != "1" && v != "2") {
                 return false;
             }
             p.recorder.model =
                 v == "1" ? tesmar::kRecorderModelVm713 : tesmar::kRecorderModelVm714;
             return true;
         }},
        {"--framing",
         [](PositionOptions& p, const std::string& v) {
             if (v != "ascii" && v != "rtu") {
                 return false;
             }
             p.framing = v == "rtu" ? tesmar::FramingKind::Rtu : tesmar::FramingKind::Ascii;
             return true;
         }},
        {"--password",
         [](PositionOptions& p, const std::string& v) {
             const auto value = PasswordValue(v);
             if (value) {
                 p.recorder.password = *value;
             }
             return value.has_value();
         }},
    };
    // A repeated option replaces its earlier text, so the last one counts. The map is sorted, so
    // bad values are reported in order of option name, not in the order typed.
    std::map<std::string, std::string> given;  // per-recorder option -> its text

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Ends the parsing at once, so words after --help are not looked at, while a mistake
            // before it is still refused.
            return {std::nullopt, Usage(), true};
        }
        if (a == "--window") {
            o.window = true;
            continue;
        }
        if (a == "--bus") {
            o.bus = true;
            continue;
        }
        const auto it = valued.find(a);
        if (it == valued.end() && !perRecorder.contains(a)) {
            return Refused("unknown option " + a);
        }
        // The next word is the value whatever it looks like, so an option at the very end of the
        // line has none.
        if (i + 1 >= args.size()) {
            return Refused(a + " needs a value");
        }
        ++i;
        if (it == valued.end()) {
            given[a] = args[i];
        } else if (!it->second(args[i])) {
            return Refused("bad value for " + a + ": " + args[i]);
        }
    }
    if (given.contains("--link") && given.contains("--device")) {
        return Refused("--link and --device exclude each other");
    }

    const std::size_t n = static_cast<std::size_t>(o.recorders);
    PositionOptions first;
    // Dereferenced without a check, so kDefaultPassword must be one that PasswordValue accepts.
    first.recorder.password = *PasswordValue(kDefaultPassword);
    first.recorder.busyAfterModeChange = std::chrono::milliseconds(busyMs);
    // Every recorder starts as a copy of the same defaults; the loop below then overwrites only
    // what was given.
    std::vector<PositionOptions> positions(n, first);
    std::map<std::string, std::size_t> counts;
    for (const auto& [name, value] : given) {
        const std::vector<std::string> items = SplitList(value);
        if (items.size() != 1 && items.size() != n) {
            return Refused(name + " takes one value or one per recorder (" + std::to_string(n) +
                           "): " + value);
        }
        for (std::size_t k = 0; k < n; ++k) {
            // A single item serves every recorder, otherwise recorder k takes the item at its own
            // place. With three recorders "--serial 5,9,7" gives 5, 9 and 7, while two items are
            // refused above.
            const std::string& item = items[items.size() == 1 ? 0 : k];
            if (!perRecorder.at(name)(positions[k], item)) {
                return Refused("bad value for " + name + ": " + item);
            }
        }
        counts[name] = items.size();
    }
    // Also true for an option that was not given, so the defaults are numbered on just like a
    // single value.
    const auto single = [&](const std::string& name) {
        return !counts.contains(name) || counts[name] == 1;
    };
    if (o.bus) {
        for (const char* name : {"--link", "--device", "--baud", "--framing"}) {
            if (n > 1 && !single(name)) {
                return Refused(std::string("--bus serves one line: ") + name + " takes one value");
            }
        }
    } else if (n > 1 && given.contains("--device") && single("--device")) {
        // A device names existing hardware, so unlike a link it cannot be extended with a number;
        // several recorders on separate lines need a list.
        return Refused("--device names one device per recorder: " + given["--device"]);
    }
    // One value numbers the recorders on from it, so each is told apart by default.
    for (std::size_t k = 1; k < n; ++k) {
        // Recorder 1 keeps its value and the others count from it. With a list, single is false
        // and the values stay as given.
        PositionOptions& p = positions[k];
        if (single("--serial")) {
            // Added in 64 bits so the sum cannot wrap before it is compared: 2147483647 + 1 gives
            // 2147483648 and is refused. With "--serial 5" three recorders get 5, 6 and 7.
            const std::uint64_t serial = std::uint64_t{positions[0].recorder.serialNumber} + k;
            if (serial > 2147483647u) {
                return Refused("--serial: the recorders' serial numbers run past 2147483647");
            }
            p.recorder.serialNumber = static_cast<std::uint32_t>(serial);
        }
        // Addresses are numbered on only on a bus, where they tell the recorders apart; on lines
        // of their own all may share one address.
        if (o.bus && single("--address")) {
            const std::size_t address = positions[0].address + k;
            if (address > 255) {
                return Refused("--address: the recorders' addresses on the bus run past 255");
            }
            p.address = static_cast<std::uint8_t>(address);
        }
        if (!o.bus && single("--link") && !positions[0].link.empty()) {
            // The suffix is the recorder's number counted from 1, so "--link line" gives line,
            // line-2 and line-3.
            p.link = positions[0].link + "-" + std::to_string(k + 1);
        }
    }
    // Two lines on one link or device would be one line answered by two recorders.
    for (std::size_t k = 0; k < n && !o.bus; ++k) {
        // With j below k each pair is compared once and no recorder is compared with itself.
        for (std::size_t j = 0; j < k; ++j) {
            for (const auto& [name, field] : {std::pair{"--link", &PositionOptions::link},
                                              std::pair{"--device", &PositionOptions::device}}) {
                // Empty means not given, and several recorders without a link or device are no
                // clash. A list such as "--link a,b,a" is refused here, naming recorders 1 and 3.
                if (!(positions[k].*field).empty() && positions[j].*field == positions[k].*field) {
                    return Refused(std::string(name) + ": recorders " + std::to_string(j + 1) +
                                   " and " + std::to_string(k + 1) + " would share " +
                                   positions[k].*field);
                }
            }
        }
    }
    if (o.bus) {
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t j = 0; j < k; ++j) {
                // Numbered addresses always differ, so a clash comes from a list such as
                // "--address 3,4,3".
                if (positions[j].address == positions[k].address) {
                    return Refused("--bus: recorders " + std::to_string(j + 1) + " and " +
                                   std::to_string(k + 1) + " have the same address " +
                                   std::to_string(positions[k].address));
                }
            }
        }
    }

    o.positions = positions;
    // The fields outside positions repeat recorder 1's values, so they must be copied after all
    // the changes to positions above.
    o.link = positions[0].link;
    o.device = positions[0].device;
    o.baud = positions[0].baud;
    o.framing = positions[0].framing;
    o.address = positions[0].address;
    o.recorder = positions[0].recorder;
    return {o, {}, false};
}

}  // namespace emu
