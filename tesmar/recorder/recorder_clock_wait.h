#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "tesmar/link/modbus_server.h"

namespace tesmar {

// Reads the recorder's clock (registers 690-691); nothing when the read fails.
std::optional<std::uint32_t> ReadRecorderClock(ModbusServer& server, int address);

// A wait of whole seconds on the page's one-second timer, measured against the recorder's clock
// as well: each tick counts at least one second, and catches up when the recorder's time has
// run further (a slow timer, or an emulator whose clock a test moves), since what is waited for
// happens in the recorder. A clock read that fails just counts the tick.
class RecorderClockWait {
public:
    static constexpr std::chrono::seconds kTick{1};

    RecorderClockWait(ModbusServer& server, const std::int32_t& address);

    // `from`: the recorder's time the wait counts from, when known.
    void Begin(int seconds, std::optional<std::uint32_t> from);
    // One tick has passed; answers whether the wait is over.
    bool Tick();
    int Elapsed() const { return elapsed_; }
    int Length() const { return length_; }

private:
    ModbusServer& server_;
    const std::int32_t& address_;
    std::optional<std::uint32_t> from_;
    int length_ = 0;
    int elapsed_ = 0;
};

}  // namespace tesmar
