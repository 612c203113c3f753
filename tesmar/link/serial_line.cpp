/*
 * Opens a serial device as a raw byte stream and moves bytes through it with bounded waits. Open
 * applies the line settings, reads them back to see what the device kept, and hands out a line
 * only when that succeeds. The descriptor is non-blocking, so Write and Read wait in poll instead
 * of in the driver. Read also polls an eventfd, through which Interrupt can wake it from another
 * thread. Failures travel as errno values or as text in the open result, not as exceptions.
 */
#include "tesmar/link/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "tesmar/link/custom_baud.h"

namespace tesmar {
namespace {

// Limits one wait for room in the output queue, not the whole write; progress starts a new wait.
constexpr std::chrono::milliseconds kWriteStallLimit{1000};
// Unix98 pseudo-terminal slaves (/dev/pts/N) use majors 136 to 143.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

struct StandardSpeed {
    int baud;
    speed_t constant;
};

// termios speeds are symbolic constants, not numbers to compute with, so a baud rate missing here
// goes through SetCustomBaud.
constexpr StandardSpeed kStandardSpeeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::optional<speed_t> StandardSpeedOf(int baud) {
    for (const auto& s : kStandardSpeeds) {
        if (s.baud == baud) {
            return s.constant;
        }
    }
    return std::nullopt;
}

bool IsPseudoTerminal(int fd) {
    struct stat st {};
    // A failed fstat counts as a real port, which gets the stricter treatment in Apply.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

// Data bits other than 7 mean 8, and stop bits other than 2 mean 1. For example 7 bits, odd
// parity, 1 stop bit gives CS7 | PARENB | PARODD.
tcflag_t FrameFlags(const LineSettings& s) {
    tcflag_t flags = s.dataBits == 7 ? CS7 : CS8;
    if (s.parity != Parity::None) {
        flags |= PARENB;
    }
    if (s.parity == Parity::Odd) {
        flags |= PARODD;
    }
    if (s.stopBits == 2) {
        flags |= CSTOPB;
    }
    return flags;
}

// The bits FrameFlags decides; Apply uses the same mask to clear them and to compare them after
// reading back.
constexpr tcflag_t kFrameMask = CSIZE | PARENB | PARODD | CSTOPB;

// Applies the settings; answers what the device refused, or nothing.
std::optional<std::string> Apply(int fd, const LineSettings& s, bool pty,
                                 std::vector<std::string>& warnings) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return SystemErrorText(errno);
    }
    cfmakeraw(&tio);
    // The old frame bits must go first: CSIZE is a multi-bit field, and OR-ing a new size into an
    // old one could yield a different size.
    tio.c_cflag &= ~(kFrameMask | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a device without carrier detect still works;
    // CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD | FrameFlags(s);
    // Binary frames may contain 0x11 and 0x13, the XON and XOFF characters, which software flow
    // control would swallow.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with whatever is there; the waiting is done by poll in
    // Read.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const auto standard = StandardSpeedOf(s.baud);
    if (standard) {
        cfsetispeed(&tio, *standard);
        cfsetospeed(&tio, *standard);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        // Some pseudo-terminals refuse CS7/PARENB outright instead of ignoring them.
        if (!(pty && errno == EINVAL)) {
            return SystemErrorText(errno);
        }
        // Retry with 8 data bits, no parity and one stop bit; the comparison after reading back
        // then reports what was lost.
        tio.c_cflag = (tio.c_cflag & ~kFrameMask) | CS8;
        if (tcsetattr(fd, TCSANOW, &tio) != 0) {
            return SystemErrorText(errno);
        }
    }
    // Must follow tcsetattr, which would otherwise write the old speed held in tio over the custom
    // one.
    if (!standard && !SetCustomBaud(fd, s.baud)) {
        return "скорость " + std::to_string(s.baud) + ": " + SystemErrorText(errno);
    }

    // tcsetattr reports success when it could make even one of the requested changes, so only
    // reading back shows what the device kept.
    termios back{};
    if (tcgetattr(fd, &back) != 0) {
        return SystemErrorText(errno);
    }
    std::vector<std::string> lost;
    if ((back.c_cflag & kFrameMask) != FrameFlags(s)) {
        lost.push_back("формат кадра (биты данных, четность, стоповые биты) не сохранен");
    }
    // A custom speed that cannot be read back counts as 0 and so as not kept.
    const bool speedKept =
        standard ? cfgetospeed(&back) == *standard : ReadCustomBaud(fd).value_or(0) == s.baud;
    if (!speedKept) {
        lost.push_back("скорость " + std::to_string(s.baud) + " не сохранена");
    }
    // On a real port the first loss refuses the settings; on a pseudo-terminal the losses become
    // warnings and the line stays usable.
    for (const auto& what : lost) {
        if (!pty) {
            return what;
        }
        warnings.push_back("псевдотерминал: " + what);
    }
    return std::nullopt;
}

}  // namespace

SerialLine::Opened SerialLine::Open(const LineSettings& settings) {
    Opened result;
    const std::string path = PortDevicePath(settings.port);
    // O_NOCTTY keeps the port from becoming the controlling terminal of the process.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = {LinkErrorCode::PortOpenFailed, 0, 0, path, SystemErrorText(errno)};
        return result;
    }
    if (const auto refused = Apply(fd, settings, IsPseudoTerminal(fd), result.warnings)) {
        ::close(fd);
        result.error = {LinkErrorCode::LineSetupFailed, 0, 0, path, *refused};
        return result;
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        result.error = {LinkErrorCode::PortOpenFailed, 0, 0, path, SystemErrorText(errno)};
        ::close(fd);
        return result;
    }
    // Drops bytes queued before the line had its settings, which may have been received at another
    // speed or format.
    tcflush(fd, TCIOFLUSH);
    result.line.reset(new SerialLine(fd, wakeFd, path));
    return result;
}

SerialLine::SerialLine(int fd, int wakeFd, std::string path)
    : fd_(fd), wakeFd_(wakeFd), path_(std::move(path)) {}

SerialLine::~SerialLine() {
    ::close(fd_);
    ::close(wakeFd_);
}

int SerialLine::Write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN means the output queue is full, which is waited out below; other errors end the
        // write.
        if (n < 0 && errno != EAGAIN) {
            return errno;
        }
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(kWriteStallLimit.count()));
        if (ready == 0) {
            return ETIMEDOUT;
        }
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

ReadResult SerialLine::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        // A negative timeout would make poll wait forever, so it becomes 0.
        const int ready = ::poll(p, 2, static_cast<int>(std::max<long>(timeout.count(), 0)));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {ReadResult::Status::Failed, 0, errno};
        }
        if (ready == 0) {
            return {ReadResult::Status::Timeout, 0, 0};
        }
        // The wake-up is checked before the data, so a busy line cannot hold up closing; received
        // bytes stay queued in the driver.
        if (p[1].revents & POLLIN) {
            eventfd_t drained = 0;
            // Reading resets the counter to 0, so several Interrupt calls before this point end
            // one Read, not several.
            eventfd_read(wakeFd_, &drained);
            return {ReadResult::Status::Interrupted, 0, 0};
        }
        if (p[0].revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n > 0) {
                return {ReadResult::Status::Data, static_cast<std::size_t>(n), 0};
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            // Readable but zero bytes means end of file, which sets no errno, hence EIO.
            return {ReadResult::Status::Failed, 0, n < 0 ? errno : EIO};
        }
        // Hang-up or error without data: the other end of the line has gone.
        return {ReadResult::Status::Failed, 0, EIO};
    }
}

void SerialLine::DiscardInput() {
    tcflush(fd_, TCIFLUSH);
}

void SerialLine::Interrupt() {
    // The counter keeps the signal, so an Interrupt sent just before Read starts polling still
    // ends that Read.
    eventfd_write(wakeFd_, 1);
}

}  // namespace tesmar
