#pragma once

#include <algorithm>
#include <chrono>

namespace tesmar {

// A wait of whole seconds, counted by the page's one-second timer ticks.
class SecondsWait {
public:
    static constexpr std::chrono::seconds kTick{1};

    void Begin(int seconds) {
        length_ = std::max(seconds, 0);
        elapsed_ = 0;
    }
    // One tick has passed; answers whether the wait is over.
    bool Tick() {
        elapsed_ = std::min(elapsed_ + 1, length_);
        return elapsed_ == length_;
    }
    int Elapsed() const { return elapsed_; }
    int Length() const { return length_; }

private:
    int length_ = 0;
    int elapsed_ = 0;
};

}  // namespace tesmar
