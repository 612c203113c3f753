#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulators/recorder/recorder.h"
#include "tesmar/link/modbus_framing.h"

namespace emu {

// One recorder: the line it answers on, its address there, and what makes it itself.
struct PositionOptions {
    std::string link;    // symbolic link to the pseudo-terminal's slave
    std::string device;  // a serial device instead of a pseudo-terminal
    int baud = 115200;   // for a device
    tesmar::FramingKind framing = tesmar::FramingKind::Ascii;
    std::uint8_t address = 1;
    RecorderSettings recorder;
};

struct EmulatorOptions {
    // Recorder 1's line and settings, as with a single recorder.
    std::string link;    // symbolic link to the pseudo-terminal's slave
    std::string device;  // a serial device instead of a pseudo-terminal
    int baud = 115200;   // for a device
    tesmar::FramingKind framing = tesmar::FramingKind::Ascii;
    std::uint8_t address = 1;
    std::string control;  // UNIX socket of the control channel
    bool window = false;
    unsigned seed = 1;  // of the measurement noise
    RecorderSettings recorder;

    int recorders = 1;  // 1-8, all fed by one calibrator
    bool bus = false;   // all on one line (recorder 1's), each at its own address
    // Every recorder, from 1; the first repeats the fields above. Without --bus each has a line
    // of its own.
    std::vector<PositionOptions> positions;
};

struct ParsedOptions {
    std::optional<EmulatorOptions> options;  // nothing: see `message`
    std::string message;                     // the error, or the usage text for --help
    bool help = false;
};

// The default password, as the operator types it.
inline constexpr const char* kDefaultPassword = "12345678";

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string Usage();

// The value the password dialog makes of eight typed digits: digits 1-4 as the high 16 bits,
// digits 5-8 as the low; nothing unless the text is exactly eight digits.
std::optional<std::uint32_t> PasswordValue(std::string_view digits);

}  // namespace emu
