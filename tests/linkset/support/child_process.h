/*
 * Starts a program with posix_spawn and gathers what it prints, so a test can wait for a certain
 * text or for the exit code. Output is read only inside WaitForOutput and Wait, both through
 * ReadSome, and accumulates in one string. A program still running when the object is destroyed is
 * killed and reaped.
 */
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace linkset::testing {

// A program run with its standard output and error collected in one pipe.
class ChildProcess {
public:
    // stdinFd, when given, becomes the program's standard input.
    explicit ChildProcess(std::vector<std::string> arguments, int stdinFd = -1) {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both streams share one write end, so their output is collected in the order it was
        // written.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (stdinFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
        }
        // The pointers refer to the strings in arguments, which must stay unchanged until the
        // spawn; the list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawn does not search PATH, so the first argument must be a usable path. It
        // returns the error number instead of setting errno.
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // With the parent's write end closed, reading reports the end once the program's side has
        // closed its copies.
        output_fd_ = fds[0];
        if (failed != 0) {
            throw std::runtime_error("cannot start " + arguments[0]);
        }
    }
    ~ChildProcess() {
        // Wait sets pid_ to -1, and kill with -1 would signal every process it may reach, so this
        // check matters.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ::close(output_fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until `text` has appeared or the time is up.
    bool WaitForOutput(const std::string& text,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Earlier output is kept, so a text that has already appeared matches at once.
        while (output_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
                return output_.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // The exit code once the program has ended (-1 when killed by a signal).
    int Wait() {
        // Drains the pipe before waiting for the exit: a program blocked on a full pipe would
        // never end. The -1 means no time limit.
        while (ReadSome(-1)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& Output() const { return output_; }

private:
    // Returns true only if bytes were added; timeout, end of output and errors all give false.
    bool ReadSome(int timeoutMs) {
        pollfd in{output_fd_, POLLIN, 0};
        if (poll(&in, 1, timeoutMs) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int output_fd_ = -1;
    std::string output_;
};

}  // namespace linkset::testing
