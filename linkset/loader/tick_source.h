#pragma once

#include <chrono>
#include <functional>

namespace linkset {

// A periodic timer on the user-interface thread; tests fire it by hand.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual void Start(std::chrono::milliseconds period, std::function<void()> onTick) = 0;
    virtual void Stop() = 0;
};

// Fired by its owner: tests, and the command-line tool's own loop.
class ManualTickSource : public TickSource {
public:
    void Start(std::chrono::milliseconds period, std::function<void()> onTick) override {
        period_ = period;
        onTick_ = std::move(onTick);
    }
    void Stop() override { onTick_ = nullptr; }

    void Fire(int times = 1) {
        for (int i = 0; i < times && onTick_; ++i) {
            onTick_();
        }
    }
    bool IsRunning() const { return static_cast<bool>(onTick_); }
    std::chrono::milliseconds Period() const { return period_; }

private:
    std::chrono::milliseconds period_{0};
    std::function<void()> onTick_;
};

}  // namespace linkset
