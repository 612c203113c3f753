/*
 * Makes the procedures that start recording, return to setup mode and read events on each position
 * of a bench, and evaluates the finished runs. In a start, the positions share one
 * BenchStartMinute: each joins when its procedure is made, then reports its clock or leaves, and
 * the last one awaited triggers the choice. From then on each position gets that one start
 * expressed in its own recorder's clock. The procedures refer to the clock and the positions,
 * which must outlive them.
 */
#include "tesmar/positions/bench_recording.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tesmar/measure/signal_programme.h"
#include "tesmar/recorder/event_log_read.h"
#include "tesmar/recorder/setup_mode_switch.h"

namespace tesmar {
namespace {

constexpr std::uint32_t kSecondsInADay = 86400;
constexpr std::uint32_t kSecondsPerMinute = 60;

// One position's start: its own setup-mode switch and recording start, and its part in the
// bench's minute (counted once, whether it read its clock or ended before).
class PositionRecordingStart final : public Procedure, public SharedRecordingStart {
public:
    PositionRecordingStart(BenchPosition& position, const Clock& clock,
                           std::shared_ptr<BenchStartMinute> minute)
        : position_(position),
          clock_(clock),
          minute_(std::move(minute)),
          toSetupMode_(position.Session(), clock,
                       SetupModeSwitch::Options{.askConfirmation = false, .silent = false}),
          start_(position.Session(), toSetupMode_, this) {
        // Joining at construction makes the count complete before a procedure runs. If a position
        // joined only as it ran, the first to read its clock would be the only one expected and
        // would fix the start alone.
        minute_->Join();
    }

    int Progress() const override { return start_.Progress(); }
    const RecordingStart& Start() const { return start_; }

    void ClockRead(std::uint32_t seconds) override {
        counted_ = true;
        // Kept because StartFor needs the moment that belongs to this reading to work out how far
        // the clock has moved on since.
        readAt_ = clock_.Monotonic();
        minute_->ClockRead(seconds, readAt_);
    }
    std::optional<RecordingStartTime> StartFor(std::uint32_t seconds) const override {
        return minute_->StartFor(seconds, readAt_);
    }

private:
    Body Run() override {
        if (counted_) {
            throw std::logic_error("a position's recording start runs once");
        }
        const Step end = co_await Inner(start_);
        // Covers a start that ended before its clock was read, for instance on a failed switch to
        // setup mode; after a reading it does nothing.
        LeaveUnlessCounted();
        // Only a successful start sends the event read-out back to the first block; otherwise the
        // position keeps its place.
        if (end.Succeeded()) {
            position_.eventBlock = 0;
        }
        co_return end;
    }
    void Cancelled() override { LeaveUnlessCounted(); }

    // The others wait for no position that will not read its clock any more.
    void LeaveUnlessCounted() {
        // Each position counts once, as a reading or as a departure. Counted twice, it would stand
        // in for another one, and the start would be chosen without that one's clock.
        if (!counted_) {
            counted_ = true;
            minute_->Leave();
        }
    }

    BenchPosition& position_;
    const Clock& clock_;
    std::shared_ptr<BenchStartMinute> minute_;
    // Must stay declared before `start_`, which is constructed with it.
    SetupModeSwitch toSetupMode_;
    RecordingStart start_;
    bool counted_ = false;
    BenchStartMinute::TimePoint readAt_{};
};

}  // namespace

void BenchStartMinute::Leave() {
    ++left_;
    // The one leaving may be the last one awaited, and then the others' start is chosen now.
    ChooseWhenAllRead();
}

void BenchStartMinute::ClockRead(std::uint32_t seconds, TimePoint at) {
    read_.push_back({seconds, at});
    ChooseWhenAllRead();
}

// Has meaning only once `chosenAt_` is set. A clock that read 1000 at 10.0 s, with the choice at
// 45.7 s, gives 1035, as part seconds are dropped. The floor of 0 keeps a negative difference from
// wrapping in the unsigned cast.
std::uint32_t BenchStartMinute::ClockThen(std::uint32_t seconds, TimePoint at) const {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(chosenAt_ - at);
    return seconds + static_cast<std::uint32_t>(std::max<std::int64_t>(since.count(), 0));
}

void BenchStartMinute::ChooseWhenAllRead() {
    // The start is chosen once and then stands. If all positions left without a reading, there is
    // none to choose.
    if (start_ || read_.empty() || static_cast<int>(read_.size()) + left_ < expected_) {
        return;
    }
    // Set before the loop, because ClockThen measures up to this moment.
    chosenAt_ = clock_.Monotonic();
    std::uint32_t latest = 0;
    for (const Read& each : read_) {
        // Starts are compared in whole seconds, since minutes of different days do not compare:
        // day 2, minute 10 gives 172800 + 600 = 173400.
        const RecordingStartTime alone = RecordingStartAfter(ClockThen(each.seconds, each.at));
        latest = std::max(latest, static_cast<std::uint32_t>(alone.day) * kSecondsInADay +
                                      static_cast<std::uint32_t>(alone.minute) * kSecondsPerMinute);
    }
    start_ = latest;
}

std::optional<RecordingStartTime> BenchStartMinute::StartFor(std::uint32_t seconds,
                                                             TimePoint at) const {
    if (!start_) {
        return std::nullopt;
    }
    // The clock is taken at the choice, not at this call, and `secondsToGo` counts from there.
    // With 86390 and a start at 86460 the result is day 0, minute 1441, 70 s to go; a recorder at
    // 86401 gets day 1, minute 1, 59 s. The reading must be one given to ClockRead: the start is
    // then not before it, and the unsigned differences cannot wrap.
    const std::uint32_t now = ClockThen(seconds, at);
    const std::uint32_t day = now / kSecondsInADay;
    return RecordingStartTime{
        .day = static_cast<int>(day),
        .minute = static_cast<int>((*start_ - day * kSecondsInADay) / kSecondsPerMinute),
        .secondsToGo = static_cast<int>(*start_ - now),
    };
}

BenchRun::Maker StartRecordingEach(const Clock& clock) {
    auto minute = std::make_shared<BenchStartMinute>(clock);
    return [&clock, minute](BenchPosition& position) -> std::unique_ptr<Procedure> {
        // Once a position has read or left, a newcomer would raise the expected count of a minute
        // that may already be chosen.
        if (minute->Begun()) {
            throw std::logic_error("a recording start's maker makes one run");
        }
        return std::make_unique<PositionRecordingStart>(position, clock, minute);
    };
}

std::vector<int> RecordingWhenCancelled(const BenchRun& run) {
    std::vector<int> numbers;
    for (const PositionRun* each : run.Runs()) {
        // Procedures of another kind give null here, so a run that was no recording start yields
        // an empty list.
        const auto* start = dynamic_cast<const PositionRecordingStart*>(&each->Inner());
        if (start && start->Start().ReturnToSetupMode()) {
            numbers.push_back(each->Number());
        }
    }
    return numbers;
}

BenchRun::Maker ReturnToSetupModeEach(const Clock& clock) {
    return [&clock](BenchPosition& position) -> std::unique_ptr<Procedure> {
        return std::make_unique<SetupModeSwitch>(
            position.Session(), clock,
            SetupModeSwitch::Options{.askConfirmation = true, .silent = false});
    };
}

BenchRun::Maker ReadEventsEach(const Clock& clock, int item) {
    // Only the item and the clock are captured; the accumulators and the next block are fetched
    // from the position when its procedure is made.
    return [&clock, item](BenchPosition& position) -> std::unique_ptr<Procedure> {
        const int signal = SignalAt(SignalPage::Dips, item);
        return std::make_unique<EventLogRead>(
            position.Session(), clock, item,
            EventAccumulators{position.record.EventLevel(signal),
                              position.record.EventDuration(signal)},
            position.eventBlock);
    };
}

void MarkEvents(const BenchRun& run, Bench& bench, int item) {
    // Goes through the bench, not the run, so positions without a procedure come up too; the cast
    // leaves them null and they keep their table untouched.
    for (BenchPosition* position : bench.Positions()) {
        const auto* read = dynamic_cast<const EventLogRead*>(run.ProcedureOf(position->Number()));
        if (!read || !read->ItemState()) {
            continue;  // took no part, or its recorder was not recording
        }
        position->states.SetShown(SignalPage::Dips);
        position->states.SetState(SignalAt(SignalPage::Dips, item), *read->ItemState());
    }
}

}  // namespace tesmar
