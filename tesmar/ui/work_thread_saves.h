#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "tesmar/protocol/verification_in_progress.h"
#include "tesmar/ui/adapters/work_thread.h"

namespace tesmar {

// The verification in progress saved on the window's work thread: the saves queue behind each
// other and behind Finish's work there, so none overtakes another, and whether one failed comes
// back to the window's thread, where the operator is told.
class WorkThreadSaves final : public SaveLane {
public:
    explicit WorkThreadSaves(WorkThread& work) : work_(work) {}

    void Post(std::function<bool()> write, std::function<void(bool written)> written) override {
        // Set on the work thread before its "done" crosses back under the thread's lock.
        auto result = std::make_shared<bool>(false);
        work_.Post([write = std::move(write), result] { *result = write(); },
                   [written = std::move(written), result](std::exception_ptr failure) {
                       written(!failure && *result);
                   });
    }
    void Drain() override { work_.Drain(); }

private:
    WorkThread& work_;
};

}  // namespace tesmar
