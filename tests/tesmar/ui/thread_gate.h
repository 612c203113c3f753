#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tesmar::testing {

// Where a job of the work thread waits until the window's thread lets it through.
class ThreadGate {
public:
    void Open() {
        {
            std::scoped_lock lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // False when it was never opened: the test fails instead of hanging.
    bool Pass() {
        reached_ = true;
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }
    // A job waits here (or has passed).
    bool Reached() const { return reached_; }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<bool> reached_{false};
};

}  // namespace tesmar::testing
