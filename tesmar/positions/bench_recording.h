#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/positions/bench_run.h"
#include "tesmar/recorder/recording_start.h"

namespace tesmar {

// The one start of a recording on every position of a bench. Each position's recorder reads its
// clock where a single start reads it; nothing of the start is written until every position has
// (or has left the run). Then the start is the latest of the minutes each recorder would choose
// alone at that moment, its clock taken as read plus the time since: so every position records
// from the same minute, and that minute lies at least as far ahead of each recorder as a single
// start keeps it (31 s), also when the positions reached their reads one after another on a
// shared line, a half minute passed between them, or one held the others up. Each position writes
// the minute as a single start does: the day of its own clock, the minute counted from that day
// (past 1439 near midnight), and waits from its clock to the start.
class BenchStartMinute {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit BenchStartMinute(const Clock& clock) : clock_(clock) {}

    // A position joins before the run starts; one that ends before reading its clock leaves.
    void Join() { ++expected_; }
    void Leave();
    // A recorder's clock read `seconds` (since 2000) at the moment `at`.
    void ClockRead(std::uint32_t seconds, TimePoint at);
    bool Begun() const { return read_.size() + static_cast<std::size_t>(left_) > 0; }

    // The start for the recorder whose clock read `seconds` at `at`; none while not chosen.
    std::optional<RecordingStartTime> StartFor(std::uint32_t seconds, TimePoint at) const;
    // The chosen start in seconds since 2000, once chosen.
    std::optional<std::uint32_t> Start() const { return start_; }

private:
    struct Read {
        std::uint32_t seconds;
        TimePoint at;
    };
    // The recorder's clock at the moment of the choice.
    std::uint32_t ClockThen(std::uint32_t seconds, TimePoint at) const;
    void ChooseWhenAllRead();

    const Clock& clock_;
    int expected_ = 0;
    int left_ = 0;
    std::vector<Read> read_;
    TimePoint chosenAt_{};
    std::optional<std::uint32_t> start_;
};

// "Запуск" on every position: the recorder to setup mode without asking, the event configuration,
// one start minute for the bench (BenchStartMinute), "РАБОТА", and each position's wait for it.
// A position whose recording started reads its event log from block 0. One maker makes one run.
BenchRun::Maker StartRecordingEach(const Clock& clock);

// The positions whose start the operator cancelled while they waited for the start minute: their
// recorders record, and go back to setup mode (asking first) as a single start's recorder does.
std::vector<int> RecordingWhenCancelled(const BenchRun& run);
// Back to setup mode, asking first, on every running position.
BenchRun::Maker ReturnToSetupModeEach(const Clock& clock);

// "Считать" of the list item `item` on every position: each recorder's event log read into its
// position's accumulators, from the position's next block on.
BenchRun::Maker ReadEventsEach(const Clock& clock, int item);

// A finished read-out on every position: each position's item state as the page sets it (left as
// it was when its recorder was not recording).
void MarkEvents(const BenchRun& run, Bench& bench, int item);

}  // namespace tesmar
