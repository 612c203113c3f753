#include "tests/e2e/recorder_emulator_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace emu::testing {

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& options) {
    char folder[] = "/tmp/recorder-emulator-XXXXXX";
    if (!mkdtemp(folder)) {
        return;
    }
    folder_ = folder;
    line_ = folder_ + "/line";
    socket_ = folder_ + "/control";

    std::vector<std::string> args = {RECORDER_EMULATOR, "--control", socket_};
    if (std::find(options.begin(), options.end(), "--device") == options.end()) {
        args.insert(args.end(), {"--link", line_});
    }
    args.insert(args.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
        // A test process killed outright (the crash tests do it on purpose) takes its emulator
        // along instead of leaving it running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_RDWR);
        const int log = open((folder_ + "/output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The control socket is opened after the line's link, so an answer on it means both are
    // there (the socket file alone may exist a moment before it listens).
    for (int i = 0; i < 500 && !started_; ++i) {
        started_ = Control("status").starts_with("ok ");
        if (!started_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // it has ended, with its reason in Output()
            return;
        }
        if (!started_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

EmulatorProcess::~EmulatorProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // A hung emulator must not hang the test run: it gets five seconds, then SIGKILL.
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!folder_.empty()) {
        for (const char* name : {"/output", "/line", "/control"}) {
            unlink((folder_ + name).c_str());
        }
        for (int k = 2; k <= 8; ++k) {
            unlink(Line(k).c_str());
        }
        rmdir(folder_.c_str());
    }
}

std::string EmulatorProcess::Output() const {
    std::ifstream file(folder_ + "/output");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string EmulatorProcess::Control(const std::string& command) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A hung emulator fails the test instead of hanging it.
    const timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            char c = 0;
            while (read(fd, &c, 1) == 1 && c != '\n') {
                reply += c;
            }
        }
    }
    close(fd);
    return reply;
}

std::string EmulatorProcess::Line(int recorder) const {
    return recorder == 1 ? line_ : line_ + "-" + std::to_string(recorder);
}

std::string EmulatorProcess::Status(const std::string& field) const {
    return Status(field, 1);
}

std::string EmulatorProcess::Status(const std::string& field, int recorder) const {
    // "ok mode=0 logged-in=no ... last=read 518 x1 -> ok": a value runs to the next " name=".
    const std::string status = Control("recorder " + std::to_string(recorder) + " status");
    const std::string key = " " + field + "=";
    const std::size_t at = status.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + key.size();
    // The value ends where " name=" begins; a plain parse, since <regex> trips GCC's
    // uninitialised-use warning in the sanitizer builds.
    for (std::size_t space = status.find(' ', begin); space != std::string::npos;
         space = status.find(' ', space + 1)) {
        std::size_t name = space + 1;
        while (name < status.size() &&
               (std::islower(static_cast<unsigned char>(status[name])) || status[name] == '-')) {
            ++name;
        }
        if (name > space + 1 && name < status.size() && status[name] == '=') {
            return status.substr(begin, space - begin);
        }
    }
    return status.substr(begin);
}

}  // namespace emu::testing
