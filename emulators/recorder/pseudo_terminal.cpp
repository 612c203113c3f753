/*
 * Gives the emulator a serial line without hardware: Open creates a pseudo-terminal pair, Write
 * and Read move bytes through the master end, and MakeLink can put the slave's path under a name
 * the caller chooses. The master is non-blocking, so Write and Read do their waiting in poll. The
 * object owns both descriptors and closes them when it is destroyed.
 */
#include "emulators/recorder/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace emu {
namespace {

constexpr int kWriteTimeoutMs = 1000;

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::Open(std::string& error) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) {
        error = SystemError("posix_openpt");
        return nullptr;
    }
    char name[128];
    // The slave can be opened only after both calls have succeeded on the master.
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        // The text is made before close, which may overwrite errno.
        error = SystemError("pseudo-terminal");
        close(master);
        return nullptr;
    }
    const int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        error = SystemError(name);
        close(master);
        return nullptr;
    }
    // Raw, so that the line discipline neither echoes requests back nor alters bytes.
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    return std::unique_ptr<PseudoTerminal>(new PseudoTerminal(master, slave, name));
}

PseudoTerminal::PseudoTerminal(int master, int slave, std::string slavePath)
    : master_(master), slave_(slave), slavePath_(std::move(slavePath)) {}

PseudoTerminal::~PseudoTerminal() {
    close(slave_);
    close(master_);
}

int PseudoTerminal::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, say 5 of 8; done is then 5 and the next pass
        // sends the remaining 3.
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A full buffer (EAGAIN) goes on to wait for room below. That limit starts afresh after
        // each bit of progress, so a slow reader can take longer than a second in all.
        if (n < 0 && errno != EAGAIN) {
            return errno;
        }
        // A peer that does not read must not hang the emulator.
        pollfd p{master_, POLLOUT, 0};
        if (poll(&p, 1, kWriteTimeoutMs) <= 0) {
            return ETIMEDOUT;
        }
    }
    return 0;
}

tesmar::ReadResult PseudoTerminal::Read(std::span<std::uint8_t> buffer,
                                        std::chrono::milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready < 0) {
        // An interrupted wait counts as a timeout, so the caller can simply read again.
        return errno == EINTR ? tesmar::ReadResult{tesmar::ReadResult::Status::Timeout, 0, 0}
                              : tesmar::ReadResult{tesmar::ReadResult::Status::Failed, 0, errno};
    }
    if (ready == 0) {
        return {tesmar::ReadResult::Status::Timeout, 0, 0};
    }
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
        return {tesmar::ReadResult::Status::Data, static_cast<std::size_t>(n), 0};
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return {tesmar::ReadResult::Status::Timeout, 0, 0};
    }
    return {tesmar::ReadResult::Status::Failed, 0, n < 0 ? errno : EIO};
}

void PseudoTerminal::DiscardInput() {
    tcflush(master_, TCIFLUSH);
}

std::string MakeLink(const std::string& link, const std::string& target) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone is found and replaced too. If
    // lstat fails for some other reason than a missing name, symlink reports the trouble.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            return link + " exists and is not a symbolic link; not replacing it";
        }
        if (unlink(link.c_str()) != 0) {
            return SystemError(link.c_str());
        }
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        return SystemError(link.c_str());
    }
    return {};
}

}  // namespace emu
