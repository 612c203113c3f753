/*
 * Counts a wait in whole seconds, taking the larger of the ticks and the time run on the
 * recorder's clock, up to the length of the wait. Begin must come before the first Tick, as it
 * sets the length and the start.
 */
#include "tesmar/recorder/recorder_clock_wait.h"

#include <algorithm>

#include "tesmar/link/recorder_registers.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

std::optional<std::uint32_t> ReadRecorderClock(ModbusServer& server, int address) {
    RegisterArray time(2);
    if (!server.RegisterRequest(address, kCodeReadRegisters, kRegClock, 2, time)) {
        return std::nullopt;
    }
    return RecorderSeconds(time.Get(0), time.Get(1));
}

RecorderClockWait::RecorderClockWait(ModbusServer& server, const std::int32_t& address)
    : server_(server), address_(address) {}

void RecorderClockWait::Begin(int seconds, std::optional<std::uint32_t> from) {
    length_ = seconds;
    elapsed_ = 0;
    from_ = from;
}

bool RecorderClockWait::Tick() {
    elapsed_ = std::min(elapsed_ + 1, length_);
    if (elapsed_ < length_ && from_) {
        // A clock at or behind the start is ignored, since the unsigned subtraction below would
        // wrap to a huge value.
        if (const auto now = ReadRecorderClock(server_, address_); now && *now > *from_) {
            const auto ran = static_cast<std::int64_t>(*now - *from_);
            // With a length of 60 and 5 ticks counted, 12 seconds run gives 12, 3 leaves 5, and 90
            // ends the wait at 60.
            elapsed_ = static_cast<int>(std::clamp<std::int64_t>(ran, elapsed_, length_));
        }
    }
    return elapsed_ >= length_;
}

}  // namespace tesmar
