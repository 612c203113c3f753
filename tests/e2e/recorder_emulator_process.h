#pragma once

// Runs recorder-emulator on a pseudo-terminal for a test and talks to its control socket.

#include <string>
#include <vector>

namespace emu::testing {

class EmulatorProcess {
public:
    // Starts the emulator with `--control` (and `--link`, unless `options` name a `--device`) in
    // a fresh temporary folder, plus `options`, and waits until it answers on its control socket.
    explicit EmulatorProcess(const std::vector<std::string>& options = {});
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    bool Started() const { return started_; }
    const std::string& Line() const { return line_; }  // the link, when there is one
    const std::string& Folder() const { return folder_; }
    // Sends one control command and answers the emulator's one-line reply.
    std::string Control(const std::string& command) const;

private:
    std::string folder_;
    std::string line_;
    std::string socket_;
    int pid_ = -1;
    bool started_ = false;
};

}  // namespace emu::testing
