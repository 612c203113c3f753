#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "emulators/recorder/control_commands.h"

namespace emu {

// Carries control commands, one per line, from standard input and from clients of a UNIX
// socket; every command is answered with one line on the same stream.
class ControlChannel {
public:
    ControlChannel(ControlCommands& commands, bool readStdin, std::string socketPath);
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Creates the socket (owner-only); returns an empty text or why it could not.
    std::string Open();
    // Serves until `stop` is set; calls `onQuit` when a client says quit.
    void Run(const std::atomic<bool>& stop, const std::function<void()>& onQuit);

private:
    struct Client {
        int in;
        int out;
        std::string pending;
    };

    bool Serve(Client& client, const std::function<void()>& onQuit);

    ControlCommands& commands_;
    bool readStdin_;
    std::string socketPath_;
    int listener_ = -1;
    std::vector<Client> clients_;
};

}  // namespace emu
