#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "emulators/recorder/calibrator.h"
#include "emulators/recorder/fault_plan.h"
#include "emulators/recorder/measuring_unit.h"
#include "emulators/recorder/recorder.h"
#include "tesmar/clock/clock.h"

namespace emu {

// The simulated bench: the calibrator wired to the recorder, and the line's faults. The line,
// the control channel and the window run on their own threads and meet here, one at a time.
class Bench {
public:
    Bench(const RecorderSettings& settings, const tesmar::Clock& clock, unsigned noiseSeed)
        : clock(clock), measuring(noiseSeed), recorder(settings, clock, calibrator, measuring) {}

    // Runs `f` with the bench to itself.
    template <typename F>
    decltype(auto) With(F&& f) {
        std::scoped_lock lock(mutex_);
        return f(*this);
    }

    const tesmar::Clock& clock;
    Calibrator calibrator;
    MeasuringUnit measuring;
    Recorder recorder;
    FaultPlan faults;
    // How long each reply takes to come back, as over a slow line.
    std::chrono::milliseconds replyLatency{0};
    std::string lastRequest = "none";

private:
    std::mutex mutex_;
};

}  // namespace emu
