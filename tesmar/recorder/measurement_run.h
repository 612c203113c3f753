#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "tesmar/clock/clock.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

// What the triangle and star pages do differently in a run (the verdict aside, which is the
// signal's: tesmar/core/verdict.h).
struct MeasurementScheme {
    SignalPage page;
    std::int32_t connectionScheme;  // written to the connection-scheme register before a run
};

inline constexpr MeasurementScheme kTriangleMeasurement{SignalPage::Triangle,
                                                        kConnectionSchemeTriangle};
inline constexpr MeasurementScheme kStarMeasurement{SignalPage::Star, kConnectionSchemeStar};

// The item a page selects after a finished run of `item`: the next one, or the same when it is
// the page's last.
int ItemAfterRun(SignalPage page, int item);

// One measurement of a voltage signal (0..17): the recorder's averaged readings over one minute
// become one sample of each of the signal's accumulators.
//
// Given `toSetupMode`, the run first brings the recorder to setup mode through it (not in
// simulator mode) and measures only once that has succeeded, so a failed switch leaves the
// signal as it was. The measuring part begins by resetting the signal's accumulators, so a run
// that does not finish leaves the signal without results. Its first tick logs in and tells the
// recorder the connection scheme and the signal's nominal voltage, then lets the recorder settle;
// ticks 1..60 read one block each in the rotation harmonics A, B, C, main, so every block is read
// 15 times; tick 60 gives each sum divided by 15 to its accumulator and judges the signal. A busy
// recorder is asked again after a short pause; any other failure lets the operator retry the step
// or give the run up. With the simulator flag the first tick already finishes, without a request,
// with all samples 0.
class MeasurementRun final : public Procedure {
public:
    static constexpr int kReadTicks = 60;
    static constexpr int kReadsPerBlock = 15;
    static constexpr std::chrono::milliseconds kTickInterval{1000};
    static constexpr std::chrono::milliseconds kSettle{10000};
    static constexpr std::chrono::milliseconds kBusyRetry{100};

    MeasurementRun(RecorderSession& recorder, Clock& clock, VerificationRecord& record,
                   const MeasurementScheme& scheme, int signal, Procedure* toSetupMode = nullptr);

    // Ticks done: 0 before the recorder is prepared, 60 at the end.
    int Progress() const override { return tick_; }

    // The measuring part has begun (the switch to setup mode is behind): the signal's
    // accumulators have been reset and its state is the run's to set.
    bool Measuring() const { return measuring_; }

    // After a finished run: passed or failed; otherwise not tested.
    SignalState Outcome() const { return outcome_; }

private:
    struct Sums {
        double frequency = 0;
        double k0u = 0;
        double k2u = 0;
        std::array<double, kPhaseCount> voltage{};
        std::array<std::array<double, kHarmonicOrderCount>, kPhaseCount> harmonic{};
    };

    Body Run() override;
    Request Write(int reg, std::int32_t value) const;
    Request ReadBlock() const;
    void AddBlock(const RegisterArray& values);
    Step Finish();
    bool Passed() const;

    RecorderSession& recorder_;
    Clock& clock_;
    VerificationRecord& record_;
    MeasurementScheme scheme_;
    int signal_;
    Procedure* toSetupMode_;
    bool measuring_ = false;
    int tick_ = 0;
    Sums sums_;
    SignalState outcome_ = SignalState::NotTested;
};

}  // namespace tesmar
