#pragma once

#include <chrono>
#include <cstdint>

#include "tesmar/clock/clock.h"

namespace emu {

// Seconds since 2000-01-01 00:00:00 of a calendar time (no time zone: the recorder keeps
// whatever local time it was set to).
std::int64_t SecondsSince2000(const tesmar::LocalTime& time);
tesmar::LocalTime TimeFromSecondsSince2000(std::int64_t seconds);

// The recorder's own clock: starts at the machine's local time and runs with its monotonic
// clock, so a fake clock in tests moves it without waiting.
class RecorderClock {
public:
    explicit RecorderClock(const tesmar::Clock& clock);

    std::int64_t Seconds() const;
    void Set(std::int64_t secondsSince2000);

private:
    const tesmar::Clock& clock_;
    std::int64_t base_ = 0;
    std::chrono::steady_clock::time_point baseTaken_;
};

}  // namespace emu
