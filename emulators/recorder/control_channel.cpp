/*
 * Command lines from standard input and from clients of a Unix socket are executed one after
 * another on the thread that calls Run. Open must succeed before Run for the socket to be served.
 * Each client keeps its own unfinished input, so lines arriving in pieces from several clients do
 * not mix. Sockets are closed here, standard input is not.
 */
#include "emulators/recorder/control_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace emu {
namespace {

constexpr std::size_t kLongestLine = 4096;

// Loops because a write may take only part of the text. MSG_NOSIGNAL keeps a departed client from
// killing the process with SIGPIPE, but send works only on sockets, hence plain write for standard
// output. On a lasting error the rest of the reply is dropped.
void Send(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = fd == STDOUT_FILENO
                              ? write(fd, text.data() + done, text.size() - done)
                              : send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ControlChannel::ControlChannel(ControlCommands& commands, bool readStdin, std::string socketPath)
    : commands_(commands), readStdin_(readStdin), socketPath_(std::move(socketPath)) {
    if (readStdin_) {
        clients_.push_back({STDIN_FILENO, STDOUT_FILENO, {}});
    }
}

ControlChannel::~ControlChannel() {
    for (const Client& c : clients_) {
        if (c.in != STDIN_FILENO) {
            close(c.in);
        }
    }
    // Open resets listener_ to -1 when it fails, so only a socket file that this object bound is
    // unlinked.
    if (listener_ >= 0) {
        close(listener_);
        unlink(socketPath_.c_str());
    }
}

// Returns an empty string on success, also when no socket was asked for, and otherwise the message
// to show.
std::string ControlChannel::Open() {
    if (socketPath_.empty()) {
        return {};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path of exactly the array's size is refused too, as strcpy also writes the terminating
    // zero.
    if (socketPath_.size() >= sizeof address.sun_path) {
        return "control socket path is too long: " + socketPath_;
    }
    std::strcpy(address.sun_path, socketPath_.c_str());
    struct stat st {};
    // lstat does not follow a symbolic link, so a link counts as not a socket and is left in
    // place.
    if (lstat(socketPath_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            return socketPath_ + " exists and is not a socket; not replacing it";
        }
        unlink(socketPath_.c_str());  // left over from an earlier run
    }
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        return std::string("control socket: ") + std::strerror(errno);
    }
    // Only this user may drive the bench.
    const mode_t previous = umask(0077);
    const int bound = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The mask belongs to the whole process, so it is put back right after bind has created the
    // file.
    umask(previous);
    if (bound != 0 || listen(listener_, 4) != 0) {
        const std::string error = socketPath_ + ": " + std::strerror(errno);
        close(listener_);
        listener_ = -1;
        return error;
    }
    return {};
}

// False tells Run to drop the client. One read may bring several lines or a part of one:
// "on\noff\ndr" runs two commands and keeps "dr" for the next read.
bool ControlChannel::Serve(Client& client, const std::function<void()>& onQuit) {
    char buffer[1024];
    const ssize_t n = read(client.in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        return false;  // end of input, or a terminal we may not read from in the background
    }
    client.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = client.pending.find('\n')) != std::string::npos) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const ControlReply reply = commands_.Execute(line);
        if (!reply.text.empty()) {
            Send(client.out, reply.text + "\n");
        }
        if (reply.quit) {
            onQuit();
        }
    }
    // Complete lines are already taken out, so only an unfinished line counts; this bounds what a
    // client that sends no newline can make us hold.
    if (client.pending.size() > kLongestLine) {
        client.pending.clear();
        Send(client.out, "error: line too long\n");
    }
    return true;
}

void ControlChannel::Run(const std::atomic<bool>& stop, const std::function<void()>& onQuit) {
    constexpr int kStopCheckMs = 100;
    while (!stop) {
        std::vector<pollfd> fds;
        // Built in the order of clients_ with the listener last, because the code below relies on
        // fds[i] belonging to clients_[i].
        for (const Client& c : clients_) {
            fds.push_back({c.in, POLLIN, 0});
        }
        if (listener_ >= 0) {
            fds.push_back({listener_, POLLIN, 0});
        }
        // The timeout lets stop be noticed within about 100 ms when nothing arrives.
        if (poll(fds.data(), fds.size(), kStopCheckMs) <= 0) {
            continue;
        }
        // Walk backwards so that closing a client does not shift the ones still to serve.
        for (std::size_t i = clients_.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            if (!Serve(clients_[i], onQuit)) {
                if (clients_[i].in != STDIN_FILENO) {
                    close(clients_[i].in);
                }
                clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Accepting waits until the clients are served, since a newcomer has no entry in fds
        // before the next round.
        if (listener_ >= 0 && (fds.back().revents & POLLIN)) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients_.push_back({fd, fd, {}});
            }
        }
    }
}

}  // namespace emu
