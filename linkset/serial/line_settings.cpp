/*
 * Puts a serial line into raw mode with the requested speed and frame, then reads the settings
 * back and compares them. Reading back is needed because tcsetattr reports success even when it
 * could make only some of the changes. Speeds with a B-constant go through termios, the others
 * through SetCustomBaud. A pseudo-terminal may lose size and parity and still be accepted, with a
 * result that says so; a difference in speed or stop bits is refused everywhere.
 */
#include "linkset/serial/line_settings.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <utility>

#include "linkset/serial/custom_baud.h"

namespace linkset {
namespace {

constexpr std::array<std::pair<std::uint32_t, speed_t>, 19> kStandardSpeeds{{
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
}};

// Leaves speed untouched when the rate is not in the table, as with 28800.
bool FindStandardSpeed(std::uint32_t baudRate, speed_t& speed) {
    for (const auto& [rate, constant] : kStandardSpeeds) {
        if (rate == baudRate) {
            speed = constant;
            return true;
        }
    }
    return false;
}

// Unix98 pseudo-terminal slaves live on majors 136..143.
bool IsPseudoTerminal(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int majorNumber = major(info.st_rdev);
    return majorNumber >= 136 && majorNumber <= 143;
}

tcflag_t SizeFlag(std::uint8_t dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

tcflag_t ParityFlags(std::uint8_t code) {
    switch (code) {
        case parity::kOdd:
            return PARENB | PARODD;
        case parity::kEven:
            return PARENB;
        // CMSPAR makes the parity bit constant: 1 together with PARODD, 0 without it.
        case parity::kMark:
            return PARENB | CMSPAR | PARODD;
        case parity::kSpace:
            return PARENB | CMSPAR;
        default:
            return 0;
    }
}

constexpr tcflag_t kFrameMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
// Leaves out CSTOPB, so the pseudo-terminal fallback keeps the requested stop bits and they are
// compared separately.
constexpr tcflag_t kSizeAndParityMask = CSIZE | PARENB | PARODD | CMSPAR;

}  // namespace

bool AreValid(const LineSettings& settings) {
    return settings.parity <= parity::kSpace && settings.stopBits <= stop_bits::kTwo &&
           settings.dataBits >= 4 && settings.dataBits <= 8;
}

ApplyResult ApplyLineSettings(int fd, const LineSettings& settings) {
    // The line has no 4-bit frames on this platform.
    if (!AreValid(settings) || settings.dataBits < 5) {
        return ApplyResult::Refused;
    }
    struct termios tio {};
    if (tcgetattr(fd, &tio) != 0) {
        return ApplyResult::Refused;
    }
    // A binary protocol: no line editing, echo, translation or software flow control. Hardware
    // flow control stays as the driver reports it.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~kFrameMask;
    // Kept apart from tio as the request itself, for the comparison at the end.
    const tcflag_t wanted = SizeFlag(settings.dataBits) | ParityFlags(settings.parity) |
                            (settings.stopBits == stop_bits::kOne ? 0 : CSTOPB);
    tio.c_cflag |= wanted;
    if (settings.parity != parity::kNone) {
        // PARENB alone adds the parity bit; INPCK is what has it checked on input.
        tio.c_iflag |= INPCK;
    }
    // A blocking read returns as soon as one byte is there and has no timeout.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = B0;
    const bool standard = FindStandardSpeed(settings.baudRate, speed);
    if (standard) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }

    const bool pseudoTerminal = IsPseudoTerminal(fd);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        // Some pseudo-terminals answer EINVAL when only size or parity differ from 8N.
        if (!(pseudoTerminal && errno == EINVAL)) {
            return ApplyResult::Refused;
        }
        // Second try with 8 bits and no parity. The value of wanted stays as it was, so the loss
        // is noticed below.
        tio.c_cflag &= ~kSizeAndParityMask;
        tio.c_cflag |= CS8;
        if (tcsetattr(fd, TCSANOW, &tio) != 0) {
            return ApplyResult::Refused;
        }
    }
    // Comes after tcsetattr, which would otherwise write the speed held in tio over the custom
    // one. SetCustomBaud reads the settings first and so keeps the frame just applied.
    if (!standard && !SetCustomBaud(fd, settings.baudRate)) {
        return ApplyResult::Refused;
    }

    struct termios kept {};
    if (tcgetattr(fd, &kept) != 0) {
        return ApplyResult::Refused;
    }
    std::uint32_t keptBaud = 0;
    // A custom speed has no B-constant to compare, so its number is read back through termios2.
    if (standard ? cfgetospeed(&kept) != speed
                 : !ReadCustomBaud(fd, keptBaud) || keptBaud != settings.baudRate) {
        return ApplyResult::Refused;
    }
    if ((kept.c_cflag & CSTOPB) != (wanted & CSTOPB)) {
        return ApplyResult::Refused;
    }
    if ((kept.c_cflag & kSizeAndParityMask) != (wanted & kSizeAndParityMask)) {
        // For example, 7 bits with even parity were requested and the pseudo-terminal kept 8 bits
        // without parity.
        return pseudoTerminal ? ApplyResult::AppliedWithoutParityOrSize : ApplyResult::Refused;
    }
    return ApplyResult::Applied;
}

}  // namespace linkset
