/*
 * Builds one procedure per running position through a maker, wraps each in a PositionRun and keeps
 * the pair for the life of the BenchRun. The driver takes the runs from Runs() and reports each
 * end through Ended(), which stores the result that Finished() and Succeeded() read and takes a
 * faulted position out of the bench. The makers supply connecting, clock setting and measuring;
 * MarkMeasured reads the measurements back through ProcedureOf().
 */
#include "tesmar/positions/bench_run.h"

#include <algorithm>

#include "tesmar/recorder/clock_setting.h"
#include "tesmar/recorder/recorder_connection.h"

namespace tesmar {

namespace {

// The measurement keeps the procedure it runs first for as long as it lives.
class MeasurementWithSetup final : public Procedure {
public:
    MeasurementWithSetup(std::unique_ptr<Procedure> toSetupMode, RecorderSession& session,
                         Clock& clock, VerificationRecord& record, const MeasurementScheme& scheme,
                         int signal)
        : toSetupMode_(std::move(toSetupMode)),
          run_(session, clock, record, scheme, signal, toSetupMode_.get()) {}

    int Progress() const override { return run_.Progress(); }
    const MeasurementRun& Measurement() const { return run_; }

private:
    Body Run() override { co_return co_await Inner(run_); }

    // Must stay declared before run_, whose constructor takes the raw pointer: members are built
    // in this order and destroyed in reverse, so the setup procedure exists before run_ and
    // outlives it.
    std::unique_ptr<Procedure> toSetupMode_;
    MeasurementRun run_;
};

}  // namespace

BenchRun::BenchRun(Bench& bench, const Clock& clock, const Maker& make) {
    // A bench of one is the single recorder, also in how its failures are told.
    const bool alone = bench.Positions().size() == 1;
    // Being alone is judged by Positions(), not Running(): a bench of three with one position
    // running still turns failures into faults.
    for (BenchPosition* position : bench.Running()) {
        entries_.push_back(
            {position,
             std::make_unique<PositionRun>(position->Number(), make(*position), clock, alone),
             std::nullopt});
    }
}

std::vector<PositionRun*> BenchRun::Runs() const {
    std::vector<PositionRun*> runs;
    for (const Entry& entry : entries_) {
        runs.push_back(entry.run.get());
    }
    return runs;
}

Procedure* BenchRun::ProcedureOf(int number) const {
    for (const Entry& entry : entries_) {
        if (entry.position->Number() == number) {
            return &entry.run->Inner();
        }
    }
    return nullptr;
}

void BenchRun::Ended(PositionRun& run, bool succeeded) {
    for (Entry& entry : entries_) {
        if (entry.run.get() != &run) {
            continue;
        }
        // The entry stays after its position is taken out, so Time() and ProcedureOf() still cover
        // it.
        entry.succeeded = succeeded;
        if (run.Fault()) {
            entry.position->TakeOut(*run.Fault());
        }
    }
}

bool BenchRun::Finished() const {
    // An entry without a result has not ended yet; with no entries at all the run counts as
    // finished at once.
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return entry.succeeded.has_value(); });
}

std::vector<int> BenchRun::Succeeded() const {
    std::vector<int> numbers;
    for (const Entry& entry : entries_) {
        if (entry.succeeded.value_or(false)) {
            numbers.push_back(entry.position->Number());
        }
    }
    return numbers;
}

BenchTime BenchRun::Time() const {
    BenchTime longest;
    for (const Entry& entry : entries_) {
        const PositionRun& run = *entry.run;
        // Both parts come from the same position: 300 ms waited + 50 ms on line beats 200 + 100,
        // giving {300, 50} and not {300, 100}. A tie keeps the earlier position.
        if (run.BenchTime() > longest.Total()) {
            longest = {run.Waited(), run.OnLine()};
        }
    }
    return longest;
}

BenchRun::Maker ConnectEach() {
    return [](BenchPosition& position) -> std::unique_ptr<Procedure> {
        return std::make_unique<RecorderConnection>(
            position.Connection(),
            ConnectionTarget{position.Session(), position.record, position.states});
    };
}

BenchRun::Maker SetClockEach(const Clock& clock, std::optional<LocalTime> manual) {
    // The clock is held by reference and must outlive the maker; `manual` is copied.
    return [&clock, manual](BenchPosition& position) -> std::unique_ptr<Procedure> {
        return std::make_unique<ClockSetting>(position.Session(), clock, manual);
    };
}

BenchRun::Maker MeasureEach(Clock& clock, const MeasurementScheme& scheme, int signal,
                            SetupModeMaker toSetupMode) {
    return [&clock, scheme, signal,
            toSetupMode](BenchPosition& position) -> std::unique_ptr<Procedure> {
        // An empty std::function throws when called, so it is tested first; null then means no
        // setup procedure.
        return std::make_unique<MeasurementWithSetup>(toSetupMode ? toSetupMode(position) : nullptr,
                                                      position.Session(), clock, position.record,
                                                      scheme, signal);
    };
}

void MarkMeasured(const BenchRun& run, Bench& bench, SignalPage page, int signal) {
    for (BenchPosition* position : bench.Positions()) {
        // Null both when the position has no entry and when its procedure is not a measurement, so
        // a run built by another maker marks nothing.
        const auto* measured =
            dynamic_cast<const MeasurementWithSetup*>(run.ProcedureOf(position->Number()));
        if (!measured) {
            continue;  // took no part in this run
        }
        position->states.SetShown(page);
        position->states.SetState(signal, measured->Measurement().Outcome());
    }
}

}  // namespace tesmar
