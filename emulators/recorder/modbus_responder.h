#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "emulators/recorder/bench.h"
#include "tesmar/link/modbus_framing.h"

namespace emu {

// One recorder on a line and the Modbus address it answers.
struct Station {
    std::uint8_t address = 1;
    Bench* bench = nullptr;
};

// The recorders' end of the line: takes received bytes, answers complete requests for an
// address of its stations in the line's framing, with that recorder's faults applied. Frames
// for other addresses and broken frames go unanswered, as on a shared bus. Requests are answered
// one after another, so replies of different recorders never interleave.
class ModbusResponder {
public:
    ModbusResponder(Bench& bench, tesmar::FramingKind framing, std::uint8_t address);
    // Several recorders on one RS-485 line, each at its own (distinct) address.
    ModbusResponder(std::vector<Station> stations, tesmar::FramingKind framing);

    // Bytes to send back (empty while no request is complete or when none is due).
    std::vector<std::uint8_t> Receive(std::span<const std::uint8_t> bytes);
    // The line has been quiet for a while: a partly received frame will never be completed, and
    // an RTU receiver that kept it would swallow the start of the next request.
    void LineIdle() { framing_->Reset(); }
    // How long a reply waits before it goes on the line: the latency of the recorder that
    // answered last.
    std::chrono::milliseconds ReplyLatency() {
        return lastAnswered_->With([](Bench& b) { return b.replyLatency; });
    }

private:
    std::vector<std::uint8_t> Reply(const Station& station, const tesmar::ModbusFrame& request);

    std::vector<Station> stations_;
    std::unique_ptr<tesmar::Framing> framing_;
    Bench* lastAnswered_;
};

}  // namespace emu
