#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/positions/bench.h"
#include "tesmar/positions/position_run.h"
#include "tesmar/recorder/measurement_run.h"

namespace tesmar {

// A bench's time for the run so far: the longest position's prescribed waits and time on its
// line (see PositionRun), and what those two make together, which is what a real bench takes.
struct BenchTime {
    std::chrono::milliseconds waited{0};
    std::chrono::microseconds onLine{0};
    std::chrono::microseconds Total() const { return waited + onLine; }
};

// One procedure run on every running position of the bench, side by side. Whoever drives it
// (the window: one ProcedureRunner per run; a test's driver) drives each of Runs() as it drives
// any procedure: each run's requests go to its position's line, so positions on one line queue
// on its worker and positions on separate lines go on at once. When a run ends the driver says
// so with Ended(): a run that failed with a fault takes its position out of the bench, the
// others go on, and every position keeps in its record what it measured. A bench of one
// position runs as the single recorder does, its failures told to the operator as asked.
class BenchRun {
public:
    // Makes the procedure of one position, over that position's session and record.
    using Maker = std::function<std::unique_ptr<Procedure>(BenchPosition&)>;

    BenchRun(Bench& bench, const Clock& clock, const Maker& make);
    BenchRun(const BenchRun&) = delete;
    BenchRun& operator=(const BenchRun&) = delete;

    // One per position that runs, in position order.
    std::vector<PositionRun*> Runs() const;
    // The procedure a maker made for a position (to read its outcome), or null.
    Procedure* ProcedureOf(int number) const;

    // A run has ended, as its runner reports it (ProcedureRunner::finished), or with `end`.
    void Ended(PositionRun& run, bool succeeded);
    void Ended(PositionRun& run, const Step& end) { Ended(run, end.Succeeded()); }
    bool Finished() const;
    // The positions whose run succeeded, in order.
    std::vector<int> Succeeded() const;

    BenchTime Time() const;

private:
    struct Entry {
        BenchPosition* position;
        std::unique_ptr<PositionRun> run;
        std::optional<bool> succeeded;
    };

    std::vector<Entry> entries_;
};

// Makers of the usual procedures for every position.
// Connecting the position's recorder with its own settings.
BenchRun::Maker ConnectEach();
// Setting the clock of the position's recorder as a single run sets it: to `manual`, or to the
// PC's time at the moment of its write.
BenchRun::Maker SetClockEach(const Clock& clock, std::optional<LocalTime> manual);
// The measurement of one voltage signal, with `toSetupMode` (per position, may give none)
// before it as a single run has.
using SetupModeMaker = std::function<std::unique_ptr<Procedure>(BenchPosition&)>;
BenchRun::Maker MeasureEach(Clock& clock, const MeasurementScheme& scheme, int signal,
                            SetupModeMaker toSetupMode = nullptr);

// A finished measurement on every position: each position's signal state is set from its run's
// outcome (the page's mark), as a single run's page sets it; a position whose run did not end
// with an outcome gets not tested.
void MarkMeasured(const BenchRun& run, Bench& bench, SignalPage page, int signal);

}  // namespace tesmar
