#pragma once

#include <chrono>

namespace tesmar {

// Local calendar time as the operator's wall clock shows it.
struct LocalTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Time as the logic sees it; tests substitute a clock they advance themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
    virtual std::chrono::steady_clock::time_point Monotonic() const = 0;
    // How long a window timer really runs for a delay a procedure asks for. Whole-run tests of
    // the wizard shorten it; otherwise it is the delay itself.
    virtual std::chrono::milliseconds TimerInterval(std::chrono::milliseconds delay) const {
        return delay;
    }
};

// The machine's own clock.
class SystemClock final : public Clock {
public:
    LocalTime Now() const override;
    std::chrono::steady_clock::time_point Monotonic() const override;
};

}  // namespace tesmar
