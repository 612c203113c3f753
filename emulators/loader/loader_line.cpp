/*
 * A thread reads bytes from the master side of a pseudo-terminal, passes each through the loader
 * model and writes the answer back. The public setters and getters run on the caller's thread and
 * share one mutex with AnswerWithFaults, so the model and the fault counters change between two
 * bytes and not in the middle of one. The mutex is free during the pacing sleep and the write, so
 * commands need not wait for the line.
 */
#include "emulators/loader/loader_line.h"

#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace emu {

LoaderLine::LoaderLine(LoaderIdentity identity, std::chrono::microseconds byteTime)
    : byteTime_(byteTime), model_(identity) {
    std::array<char, 128> name{};
    if (openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) {
        throw std::runtime_error("cannot create a pseudo-terminal");
    }
    // Without raw mode the terminal would echo, translate control characters and hold input back
    // until a newline, which breaks a binary exchange byte by byte.
    struct termios raw {};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    devicePath_ = name.data();
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, since Serve uses the descriptors at once.
    server_ = std::thread([this] { Serve(); });
}

LoaderLine::~LoaderLine() {
    // Makes wake_ readable, which ends a poll that has no timeout. The join must precede the
    // closes, or the thread could use descriptors already closed.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    server_.join();
    ::close(wake_);
    ::close(slave_);
    ::close(master_);
}

void LoaderLine::SwitchOn() {
    std::lock_guard lock(mutex_);
    model_.SwitchOn();
}

void LoaderLine::SwitchOff() {
    std::lock_guard lock(mutex_);
    model_.SwitchOff();
}

void LoaderLine::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void LoaderLine::LoseAnswers(int count) {
    std::lock_guard lock(mutex_);
    toLose_ = count;
}

void LoaderLine::GarbleAnswers(int count) {
    std::lock_guard lock(mutex_);
    toGarble_ = count;
}

void LoaderLine::SetWriteProtected(bool writeProtected) {
    std::lock_guard lock(mutex_);
    model_.SetWriteProtected(writeProtected);
}

void LoaderLine::SetIdentity(const LoaderIdentity& identity) {
    std::lock_guard lock(mutex_);
    model_.SetIdentity(identity);
}

LoaderIdentity LoaderLine::Identity() const {
    std::lock_guard lock(mutex_);
    return model_.Identity();
}

std::uint8_t LoaderLine::Cell(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return model_.Cell(address);
}

void LoaderLine::SetCell(std::uint16_t address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    model_.SetCell(address, value);
}

std::optional<bool> LoaderLine::LastChecksumGood() const {
    std::lock_guard lock(mutex_);
    return model_.LastChecksumGood();
}

std::uint64_t LoaderLine::BytesReceived() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// The model takes its step first, so a lost or garbled answer still moves the protocol on. Silence
// uses up neither counter, and losses go before garbling: after "drop 2" and "garble 1", two
// answers vanish and the third is altered, for example 'G' 0x47 into 0xE2.
std::optional<std::uint8_t> LoaderLine::AnswerWithFaults(std::uint8_t received) {
    std::lock_guard lock(mutex_);
    ++received_;
    auto answer = model_.Answer(received);
    if (!answer || silent_) {
        return std::nullopt;
    }
    if (toLose_ > 0) {
        --toLose_;
        return std::nullopt;
    }
    if (toGarble_ > 0) {
        --toGarble_;
        return static_cast<std::uint8_t>(*answer ^ 0xA5);
    }
    return answer;
}

void LoaderLine::Serve() {
    std::array<std::uint8_t, 512> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{{{master_, POLLIN, 0}, {wake_, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        // Looked at only between reads, so a full buffer is answered first: 512 bytes at 382
        // microseconds take about 196 ms.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        for (ssize_t i = 0; i < n; ++i) {
            const auto answer = AnswerWithFaults(buffer[static_cast<std::size_t>(i)]);
            if (!answer) {
                continue;
            }
            // One byte takes this long on the real line; it also keeps the endless
            // keep-alive exchange from eating a processor.
            if (byteTime_.count() > 0) {
                std::this_thread::sleep_for(byteTime_);
            }
            [[maybe_unused]] const auto written = ::write(master_, &*answer, 1);
        }
    }
}

}  // namespace emu
