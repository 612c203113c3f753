#pragma once

#include <chrono>
#include <thread>

namespace linkset::testing {

// Lets a real pseudo-terminal exchange run; returns false when the condition never came.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Returns once `count` (bytes seen on a line) has stood still for `quiet`.
template <typename Counter>
void WaitUntilQuiet(Counter count, std::chrono::milliseconds quiet = std::chrono::milliseconds(20),
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (auto last = count(); std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(quiet);
        const auto now = count();
        if (now == last) {
            return;
        }
        last = now;
    }
}

}  // namespace linkset::testing
