/*
 * Tests one item against the recorder's event log: checks that the recorder is recording, waits
 * out the set time, then reads log blocks and gathers the item's events until the log ends, a read
 * fails or the block limit is reached. The accumulators then give the verdict. The phase tells
 * Cancelled() how far the run came, so it must be set before each wait that can be interrupted.
 */
#include "tesmar/recorder/event_log_read.h"

#include "tesmar/core/verdict.h"
#include "tesmar/link/modbus_pdu.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {
namespace {

constexpr std::chrono::milliseconds kNextBlock{0};

// The recorder answers a read beyond its last block with this exception, so it marks the normal
// end of the log and is not shown to the operator.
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

Procedure::Body EventLogRead::Run() {
    itemState_.reset();
    phase_ = Phase::CheckingMode;
    const bool modeRead = (co_await Inner(modeRead_)).Succeeded();
    // Set before the prompts below, so that a cancel while one is open leaves the item's earlier
    // result alone.
    phase_ = Phase::Done;
    if (!modeRead) {
        co_return Step::Failure();
    }
    // The minute begins only while the recorder records.
    if (modeRead_.Mode() != kOperatingModeWork) {
        const MessagePrompt notRecording{kTextNotRecording, MessageIcon::Warning};
        co_await Tell(recorder_, notRecording);
        co_return Step::Failure();
    }
    // Cleared only once the mode is confirmed: a run refused above keeps what the accumulators
    // held.
    accumulators_.level.Reset();
    accumulators_.duration.Reset();
    phase_ = Phase::Waiting;
    blocksRead_ = 0;
    wait_.Begin(kWaitSeconds);
    do {
        co_await Pause(SecondsWait::kTick);
    } while (!wait_.Tick());
    phase_ = Phase::Reading;
    for (;;) {
        co_await Pause(kNextBlock);
        RegisterArray words(kEventLogBlockWords);
        const Request read =
            Request::Block(recorder_.Address(), kCodeReadBlock, kBlockEventLogFirst + blockNumber_,
                           kEventLogOffset, words);
        const Reply reply = co_await Send(recorder_, read);
        if (!reply.Ok()) {
            if (!IsPastLogEnd(reply.error)) {
                const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
                co_await Tell(recorder_, failed);
            }
            // Either kind of failed read ends the reading, and the events gathered so far are
            // judged.
            co_return Judge();
        }
        // Advances only after a good read, so a block that failed is the next one asked for;
        // blocksRead_ counts this run's blocks alone.
        ++blockNumber_;
        AddBlockEvents(reply.values.Values(), item_, accumulators_);
        if (++blocksRead_ == kMaxBlocks) {
            co_return Judge();
        }
    }
}

void EventLogRead::Cancelled() {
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

Step EventLogRead::Judge() {
    phase_ = Phase::Done;
    const bool passed =
        EventPassed(accumulators_.level, accumulators_.duration, recorder_.Record().kind);
    itemState_ = passed ? SignalState::Passed : SignalState::Failed;
    // The step succeeds even when the item failed, since the test itself was carried out; the
    // verdict is in itemState_.
    return Step::Success();
}

}  // namespace tesmar
