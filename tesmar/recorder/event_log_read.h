#pragma once

#include <optional>

#include "tesmar/clock/clock.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/recorder/operating_mode_read.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_events.h"
#include "tesmar/recorder/recorder_session.h"
#include "tesmar/recorder/seconds_wait.h"

namespace tesmar {

inline constexpr const char* kTextNotRecording = "Регистратор не находится в режиме Работа.";
inline constexpr const char* kTextReadWait = "Чтение данных...";

// "Считать" of the dips check for one list item: with the recorder recording, the item's
// accumulators start afresh, the operator gets a minute to play the signal, and then the
// recorder's event log is read from the current block on into the accumulators. The recorder
// answers exception 4 past the log's end; any other failure is shown and the verdict is taken
// on what was read. One block per step.
class EventLogRead final : public Procedure {
public:
    static constexpr int kWaitSeconds = 60;
    static constexpr int kMaxBlocks = 120;

    // `blockNumber`: the next log block to read, advanced past each block read.
    EventLogRead(RecorderSession& recorder, const Clock& clock, int item,
                 EventAccumulators accumulators, int& blockNumber);

    // Seconds waited.
    int Progress() const override { return wait_.Elapsed(); }

    int Item() const { return item_; }
    // The operator's minute is running.
    bool Waiting() const { return phase_ == Phase::Waiting; }
    // The item's state once finished: passed or failed after a read, not tested after Cancel;
    // nothing when the recorder was not recording and the item stays as it was.
    std::optional<SignalState> ItemState() const { return itemState_; }

private:
    enum class Phase { CheckingMode, Waiting, Reading, Done };

    Body Run() override;
    void Cancelled() override;
    Step Judge();

    RecorderSession& recorder_;
    OperatingModeRead modeRead_;
    int item_;
    EventAccumulators accumulators_;
    int& blockNumber_;
    Phase phase_ = Phase::Done;
    int blocksRead_ = 0;
    SecondsWait wait_;
    std::optional<SignalState> itemState_;
};

}  // namespace tesmar
