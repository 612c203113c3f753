#pragma once

// Runs recorder-emulator on a pseudo-terminal for a test and talks to its control socket.
//
// Use: link `e2e_recorder_emulator`, then
//     EmulatorProcess emulator({"--address", "255", "--busy-ms", "0"});
//     ASSERT_TRUE(emulator.Started()) << emulator.Output();
//     emulator.Control("signal 13");      // "ok signal 13"; every command answers one line
//     emulator.Control("error k2u 0.4");  // this signal's K2U now fails
//     ... point the wizard at emulator.Line() (port), 115200 bit/s, password 12345678 ...
//     emulator.Control("clock start");    // a started recording reaches its start minute
//     QTRY_COMPARE(emulator.Status("events"), "1");
// With "--recorders N", recorder k's line is Line(k) (on a "--bus" all share Line(1)) and
// Control("recorder k ...") / Status(field, k) reach it.
// See docs/recorder-emulator.md for the commands.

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
    // Recorder k's link (1: Line()) when each recorder has a line of its own.
    std::string Line(int recorder) const;
    const std::string& Folder() const { return folder_; }
    // What the emulator printed so far: its line, or why it did not start.
    std::string Output() const;
    // Sends one control command and answers the emulator's one-line reply ("" when it gave
    // none within a few seconds).
    std::string Control(const std::string& command) const;
    // One field of the "status" answer, e.g. Status("mode") == "1"; "" when there is none.
    std::string Status(const std::string& field) const;
    // The same of recorder k of a bench.
    std::string Status(const std::string& field, int recorder) const;

private:
    std::string folder_;
    std::string line_;
    std::string socket_;
    int pid_ = -1;
    bool started_ = false;
};

}  // namespace emu::testing
