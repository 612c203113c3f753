#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulators/recorder/calibrator.h"
#include "emulators/recorder/fault_plan.h"
#include "emulators/recorder/measuring_unit.h"
#include "emulators/recorder/recorder.h"
#include "tesmar/clock/clock.h"

namespace emu {

// What every recorder of one bench shares: the calibrator wired to all their inputs, and the
// one lock under which the lines, the control channel and the window meet.
struct SharedSource {
    Calibrator calibrator;
    std::mutex mutex;
};

// One recorder on the simulated bench: the calibrator wired to it, and its line's faults. The
// lines, the control channel and the window run on their own threads and meet here, one at a
// time (with every other recorder fed by the same calibrator).
class Bench {
private:
    // First, so that the members below may refer to it.
    std::shared_ptr<SharedSource> source_;

public:
    // A bench of one recorder with a calibrator of its own.
    Bench(const RecorderSettings& settings, const tesmar::Clock& clock, unsigned noiseSeed)
        : Bench(settings, clock, noiseSeed, std::make_shared<SharedSource>()) {}
    // One more recorder on the calibrator of `source`.
    Bench(const RecorderSettings& settings, const tesmar::Clock& clock, unsigned noiseSeed,
          std::shared_ptr<SharedSource> source)
        : source_(std::move(source)),
          clock(clock),
          calibrator(source_->calibrator),
          measuring(noiseSeed),
          recorder(settings, clock, calibrator, measuring) {}

    // Runs `f` with the bench (this recorder and every other one on the calibrator) to itself.
    template <typename F>
    decltype(auto) With(F&& f) {
        std::scoped_lock lock(source_->mutex);
        return f(*this);
    }

    const tesmar::Clock& clock;
    Calibrator& calibrator;
    MeasuringUnit measuring;
    Recorder recorder;
    FaultPlan faults;
    // How long each reply takes to come back, as over a slow line.
    std::chrono::milliseconds replyLatency{0};
    std::string lastRequest = "none";
};

// Up to eight recorders fed by one calibrator, numbered from 1. Each has its own serial number,
// clock, event log, login, measurement errors, noise and faults.
class Positions {
public:
    static constexpr int kMost = 8;

    // Recorder k gets `settings[k - 1]` and the noise seed `noiseSeed + k - 1`, so recorder 1
    // measures exactly as a bench of one would.
    Positions(const std::vector<RecorderSettings>& settings, const tesmar::Clock& clock,
              unsigned noiseSeed) {
        for (std::size_t i = 0; i < settings.size(); ++i) {
            benches_.push_back(std::make_unique<Bench>(
                settings[i], clock, noiseSeed + static_cast<unsigned>(i), source_));
        }
    }

    int Count() const { return static_cast<int>(benches_.size()); }
    // Recorder 1..Count().
    Bench& At(int recorder) { return *benches_.at(static_cast<std::size_t>(recorder - 1)); }
    std::vector<Bench*> All() {
        std::vector<Bench*> all;
        for (const auto& b : benches_) {
            all.push_back(b.get());
        }
        return all;
    }

private:
    std::shared_ptr<SharedSource> source_ = std::make_shared<SharedSource>();
    std::vector<std::unique_ptr<Bench>> benches_;
};

}  // namespace emu
