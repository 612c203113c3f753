#pragma once

#include <memory>
#include <string>

#include "tesmar/link/transport.h"

namespace emu {

// The master side of a pseudo-terminal: the program under test opens the slave as its serial
// port. The emulator keeps the slave open itself (in raw mode), so the master neither reads
// end-of-file nor sees a hang-up while no program has the port open.
class PseudoTerminal final : public tesmar::Transport {
public:
    // Nothing, with `error` set, when the system has no pseudo-terminal to give.
    static std::unique_ptr<PseudoTerminal> Open(std::string& error);

    ~PseudoTerminal() override;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    int Write(std::span<const std::uint8_t> bytes) override;
    tesmar::ReadResult Read(std::span<std::uint8_t> buffer,
                            std::chrono::milliseconds timeout) override;
    void DiscardInput() override;

private:
    PseudoTerminal(int master, int slave, std::string slavePath);

    int master_;
    int slave_;
    std::string slavePath_;
};

// Points `link` at `target`, replacing an earlier symbolic link but never another kind of file.
// Returns an empty text or why it could not.
std::string MakeLink(const std::string& link, const std::string& target);

}  // namespace emu
