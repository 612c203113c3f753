/*
 * Serves one line in a loop: read what has arrived, feed the responder, wait its latency, write
 * the answer.
 */
#include "emulators/recorder/line_pump.h"

#include <cstring>
#include <thread>

namespace emu {

std::string PumpLine(tesmar::Transport& line, ModbusResponder& responder,
                     const std::atomic<bool>& stop) {
    constexpr std::chrono::milliseconds kStopCheck{100};
    std::uint8_t buffer[512];
    while (!stop) {
        const tesmar::ReadResult r = line.Read(buffer, kStopCheck);
        if (r.status == tesmar::ReadResult::Status::Failed) {
            return std::string("line read failed: ") + std::strerror(r.error);
        }
        if (r.status != tesmar::ReadResult::Status::Data) {
            responder.LineIdle();
            continue;
        }
        // A request may be split over several reads, so an empty reply can simply mean that the
        // frame is not finished yet.
        const auto reply = responder.Receive(std::span(buffer, r.count));
        if (!reply.empty()) {
            // Sleeps on the line's own thread, which delays noticing `stop` as well.
            std::this_thread::sleep_for(responder.ReplyLatency());
            // A peer that stopped reading loses the reply, as on a real line.
            line.Write(reply);
        }
    }
    return {};
}

}  // namespace emu
