#include "tesmar/recorder/event_log_read.h"

#include "tesmar/link/modbus_pdu.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {
namespace {

constexpr std::chrono::milliseconds kNextBlock{0};

bool IsPastLogEnd(const LinkError& error) {
    return error.code == LinkErrorCode::Exception && error.number == kExceptionServerFailure;
}

}  // namespace

EventLogRead::EventLogRead(RecorderSession& recorder, const Clock& clock, int item,
                           EventAccumulators accumulators, int& blockNumber)
    : recorder_(recorder),
      modeRead_(recorder, clock),
      item_(item),
      accumulators_(accumulators),
      blockNumber_(blockNumber) {}

Step EventLogRead::Start() {
    phase_ = Phase::Done;
    itemState_.reset();
    phase_ = Phase::CheckingMode;
    return AfterModeRead(modeRead_.Start());
}

Step EventLogRead::AfterModeRead(Step step) {
    if (!step.Finished()) {
        return step;
    }
    phase_ = Phase::Done;
    if (!step.Succeeded()) {
        return Step::Failure();
    }
    if (modeRead_.Mode() != kOperatingModeWork) {
        recorder_.Prompts().Message(kTextNotRecording, MessageIcon::Warning);
        return Step::Failure();
    }
    accumulators_.level.Reset();
    accumulators_.duration.Reset();
    phase_ = Phase::Waiting;
    blocksRead_ = 0;
    wait_.Begin(kWaitSeconds);
    return Step::After(SecondsWait::kTick);
}

Step EventLogRead::Tick() {
    switch (phase_) {
        case Phase::CheckingMode:
            return AfterModeRead(modeRead_.Tick());
        case Phase::Waiting:
            if (!wait_.Tick()) {
                return Step::After(SecondsWait::kTick);
            }
            phase_ = Phase::Reading;
            return Step::After(kNextBlock);
        case Phase::Reading:
            return ReadBlock();
        case Phase::Done:
            break;
    }
    return Step::Failure();
}

void EventLogRead::Cancel() {
    // Before the minute began nothing of the item was touched.
    if (phase_ == Phase::Done || phase_ == Phase::CheckingMode) {
        return;
    }
    // Events read before the cancel must not stand as a result of an item not tested.
    accumulators_.level.Reset();
    accumulators_.duration.Reset();
    phase_ = Phase::Done;
    itemState_ = SignalState::NotTested;
}

Step EventLogRead::ReadBlock() {
    ModbusServer& server = recorder_.Server();
    RegisterArray block(kEventLogBlockWords);
    if (!server.BlockRequest(recorder_.Address(), kCodeReadBlock,
                             kBlockEventLogFirst + blockNumber_, kEventLogOffset,
                             kEventLogBlockWords, block)) {
        if (!IsPastLogEnd(server.LastError())) {
            recorder_.Prompts().Message(server.LastErrorText(), MessageIcon::Warning);
        }
        return Judge();
    }
    ++blockNumber_;
    AddBlockEvents(block.Values(), item_, accumulators_);
    if (++blocksRead_ == kMaxBlocks) {
        return Judge();
    }
    return Step::After(kNextBlock);
}

Step EventLogRead::Judge() {
    phase_ = Phase::Done;
    const bool passed = accumulators_.level.Passed() && accumulators_.duration.Passed();
    itemState_ = passed ? SignalState::Passed : SignalState::Failed;
    return Step::Success();
}

}  // namespace tesmar
