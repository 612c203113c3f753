#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "emulators/recorder/bench.h"
#include "tesmar/link/modbus_framing.h"

namespace emu {

// The recorder's end of the line: takes received bytes, answers complete requests for its
// address in the line's framing, with the bench's faults applied. Frames for other addresses
// and broken frames go unanswered, as on a shared bus.
class ModbusResponder {
public:
    ModbusResponder(Bench& bench, tesmar::FramingKind framing, std::uint8_t address);

    // Bytes to send back (empty while no request is complete or when none is due).
    std::vector<std::uint8_t> Receive(std::span<const std::uint8_t> bytes);
    // The line has been quiet for a while: a partly received frame will never be completed, and
    // an RTU receiver that kept it would swallow the start of the next request.
    void LineIdle() { framing_->Reset(); }
    // How long a reply waits before it goes on the line.
    std::chrono::milliseconds ReplyLatency() {
        return bench_.With([](Bench& b) { return b.replyLatency; });
    }

private:
    std::vector<std::uint8_t> Reply(const tesmar::ModbusFrame& request);

    Bench& bench_;
    std::unique_ptr<tesmar::Framing> framing_;
    std::uint8_t address_;
};

}  // namespace emu
