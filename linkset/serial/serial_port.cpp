#include "linkset/serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "linkset/serial/port_names.h"

namespace linkset {
namespace {

// The write deadline grows with the count, as the line's own write timeout does.
constexpr int kWriteMillisecondsPerByte = 10;
// After a hang-up or a read error the reader rests this long instead of spinning.
constexpr int kLineErrorPauseMilliseconds = 50;

}  // namespace

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open(std::uint8_t portIndex, std::uint32_t baudRate, std::uint8_t parity,
                      std::uint8_t dataBits, std::uint8_t stopBits) {
    Close();
    const LineSettings settings{baudRate, parity, dataBits, stopBits};
    const auto portNumber = static_cast<std::uint8_t>(portIndex + 1);
    if (portNumber == 0 || !AreValid(settings)) {
        return Fail(SerialError::BadParameters);
    }
    return OpenChecked(DevicePathOfPortIndex(portIndex), settings);
}

bool SerialPort::Open(const std::string& devicePath, std::uint32_t baudRate, std::uint8_t parity,
                      std::uint8_t dataBits, std::uint8_t stopBits) {
    Close();
    const LineSettings settings{baudRate, parity, dataBits, stopBits};
    if (devicePath.empty() || !AreValid(settings)) {
        return Fail(SerialError::BadParameters);
    }
    return OpenChecked(devicePath, settings);
}

bool SerialPort::OpenChecked(const std::string& devicePath, const LineSettings& settings) {
    lastError_ = SerialError::None;
    lastSystemError_ = 0;
    parityOrSizeNotKept_ = false;
    fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return Fail(SerialError::CannotOpen, errno);
    }
    // No sharing: a line already held by another program is refused.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        return Fail(SerialError::InUse, EBUSY);
    }
    ioctl(fd_, TIOCEXCL);
    tcflush(fd_, TCIOFLUSH);
    switch (ApplyLineSettings(fd_, settings)) {
        case ApplyResult::Refused:
            return Fail(SerialError::CannotConfigure, errno);
        case ApplyResult::AppliedWithoutParityOrSize:
            parityOrSizeNotKept_ = true;
            break;
        case ApplyResult::Applied:
            break;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return Fail(SerialError::CannotStartReader, errno);
    }
    running_ = true;
    try {
        reader_ = std::thread([this] { ReadLoop(); });
    } catch (const std::system_error&) {
        running_ = false;
        return Fail(SerialError::CannotStartReader);
    }
    return true;
}

bool SerialPort::Fail(SerialError error, int systemError) {
    Close();
    lastError_ = error;
    lastSystemError_ = systemError;
    return false;
}

void SerialPort::Close() {
    if (reader_.joinable()) {
        running_ = false;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (fd_ >= 0) {
        // The exclusive flag belongs to the terminal, not to this descriptor: drop it, or a
        // terminal that someone else keeps open stays closed to the next program.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    running_ = false;
}

std::size_t SerialPort::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return 0;
    }
    const std::size_t count = bytes.size();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(kWriteMillisecondsPerByte * count);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes.data() + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd out{fd_, POLLOUT, 0};
        if (poll(&out, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
    }
    return written;
}

void SerialPort::ReadLoop() {
    // Whatever arrived between two wake-ups is handed over byte by byte, in order; the stop
    // request is looked at between bytes so Close never waits for a whole burst.
    std::array<std::uint8_t, 256> buffer{};
    while (running_) {
        std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (!PauseAfterLineError()) {
                return;
            }
            continue;
        }
        if (fds[1].revents != 0 || !running_) {
            return;
        }
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            // Hang-up or a failing device: rest, so a dead line costs no processor time.
            if (!PauseAfterLineError()) {
                return;
            }
            continue;
        }
        for (ssize_t i = 0; i < n && running_ && listener_; ++i) {
            listener_->OnByteReceived(buffer[static_cast<std::size_t>(i)]);
        }
    }
}

bool SerialPort::PauseAfterLineError() {
    pollfd wake{wakeFd_, POLLIN, 0};
    poll(&wake, 1, kLineErrorPauseMilliseconds);
    return running_ && wake.revents == 0;
}

}  // namespace linkset
