/*
 * Starts a recording as a coroutine: setup mode first, then a fixed list of register exchanges
 * sent one by one, then a countdown to the start minute. The list is built before the clock is
 * read, so its day and minute are placeholders; the clock reply sets start_, and RequestFor puts
 * the real values in when their turn comes. ReadClock must therefore stay ahead of Day and
 * StartMinute in the list. phase_ records how far the run has got, for Waiting and Cancelled.
 */
#include "tesmar/recorder/recording_start.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/event_configuration.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {
namespace {

constexpr std::chrono::milliseconds kNextExchange{0};
constexpr std::int32_t kNominalVoltage220 = 22000;  // hundredths of a volt

}  // namespace

RecordingStart::RecordingStart(RecorderSession& recorder, Procedure& toSetupMode,
                               SharedRecordingStart* shared)
    : recorder_(recorder), toSetupMode_(toSetupMode), shared_(shared) {}

Procedure::Body RecordingStart::Run() {
    phase_ = Phase::SetupMode;
    // Cleared so that a repeated run does not report the cancel of an earlier one.
    cancelledWhileWaiting_ = false;
    if (!(co_await Inner(toSetupMode_)).Succeeded()) {
        phase_ = Phase::Done;
        co_return Step::Failure();
    }
    phase_ = Phase::Configuring;
    // One exchange a step, each after a pause of its own.
    const std::vector<Exchange> exchanges = Exchanges();
    // The list lives in the coroutine's frame, so this reference stays valid across the awaits
    // below.
    for (const Exchange& exchange : exchanges) {
        co_await Pause(kNextExchange);
        if (exchange.loginFirst) {
            LogIn login(recorder_);
            if (!(co_await Inner(login)).Succeeded()) {
                phase_ = Phase::Done;
                co_return Step::Failure();
            }
        }
        const Request request = RequestFor(exchange);
        const Reply reply = co_await Send(recorder_, request);
        if (!reply.Ok()) {
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
            co_await Tell(recorder_, failed);
            phase_ = Phase::Done;
            co_return Step::Failure();
        }
        if (exchange.kind == Exchange::Kind::ReadClock) {
            const std::uint32_t seconds = RecorderSeconds(reply.values.Get(0), reply.values.Get(1));
            if (!shared_) {
                start_ = RecordingStartAfter(seconds);
            } else {
                // Nothing of the start is written before the others' clocks are read too.
                shared_->ClockRead(seconds);
                // There is no time limit here: the loop goes on until StartFor yields a start.
                for (;;) {
                    if (const auto chosen = shared_->StartFor(seconds)) {
                        start_ = *chosen;
                        break;
                    }
                    co_await Pause(kSharedStartPoll);
                }
            }
        }
        // An answered write is not taken as proof of the change; the mode is read back and must
        // equal kOperatingModeWork.
        if (exchange.kind == Exchange::Kind::ConfirmWork &&
            reply.values.Get(0) != kOperatingModeWork) {
            const MessagePrompt notWorking{kTextNotWorking, MessageIcon::None, MessageButtons::Ok,
                                           kSystemDefaultCaption};
            co_await Tell(recorder_, notWorking);
            phase_ = Phase::Done;
            co_return Step::Failure();
        }
    }
    phase_ = Phase::Waiting;
    // secondsToGo counts from the clock reading, and the exchanges since then took time, so the
    // countdown ends that much later than the minute itself.
    wait_.Begin(start_.secondsToGo);
    // The pause comes before the test, so even a length of 0 waits one tick.
    do {
        co_await Pause(SecondsWait::kTick);
    } while (!wait_.Tick());
    phase_ = Phase::Done;
    co_return Step::Success();
}

void RecordingStart::Cancelled() {
    // Must be read before phase_ is overwritten: a cancel in an earlier phase asks for no return
    // to setup mode.
    cancelledWhileWaiting_ = phase_ == Phase::Waiting;
    phase_ = Phase::Done;
}

std::vector<RecordingStart::Exchange> RecordingStart::Exchanges() {
    using Kind = Exchange::Kind;
    constexpr bool kLogin = true;
    // Each register is named after the exchange it precedes; the second of the pair is written
    // first.
    const auto& [zeroBeforeMode, zeroBeforeClock] = kRegRecordingZeroWords;
    std::vector<Exchange> all;
    for (const auto& block : EventConfigurationWrites()) {
        all.push_back(
            {Kind::Block, block.offset, {block.words.begin(), block.words.end()}, kLogin});
    }
    const auto name = DipsProgrammeName();
    all.push_back({Kind::Write, kRegDipsProgrammeName, {name.begin(), name.end()}, kLogin});
    all.push_back({Kind::Write, kRegConnectionScheme, {kConnectionSchemeStar}, kLogin});
    all.push_back({Kind::Write, kRegNominalVoltage, {kNominalVoltage220}, kLogin});
    all.push_back({Kind::Write, zeroBeforeClock, {0}, kLogin});
    // These zeros are not data to write; their number says how many registers to read.
    all.push_back({Kind::ReadClock, kRegClock, {0, 0}, !kLogin});
    all.push_back({Kind::Day, kRegClockDay, {0}, kLogin});
    all.push_back({Kind::StartMinute, kRegRecordingStart, {0, 0}, kLogin});
    for (const int reg : kRegRecordingZeroPairs) {
        all.push_back({Kind::Write, reg, {0, 0}, !kLogin});
    }
    all.push_back({Kind::Write, zeroBeforeMode, {0}, kLogin});
    all.push_back({Kind::Write, kRegOperatingMode, {kOperatingModeWork}, kLogin});
    all.push_back({Kind::ConfirmWork, kRegOperatingMode, {0}, !kLogin});
    return all;
}

Request RecordingStart::RequestFor(const Exchange& exchange) const {
    std::vector<std::int32_t> words = exchange.words;
    switch (exchange.kind) {
        case Exchange::Kind::Day:
            words = {start_.day};
            break;
        case Exchange::Kind::StartMinute:
            // Minute 615 is sent as 615 and 615, minute 0 as 0 and 1440.
            words = {start_.minute, RepeatedStartMinute(start_.minute)};
            break;
        default:
            break;
    }
    RegisterArray values(words.size());
    values.PutAll(words);
    const int address = recorder_.Address();
    switch (exchange.kind) {
        case Exchange::Kind::Block:
            return Request::Block(address, kCodeWriteBlock, kBlockEventConfiguration, exchange.reg,
                                  values);
        case Exchange::Kind::ReadClock:
        case Exchange::Kind::ConfirmWork:
            return Request::Registers(address, kCodeReadRegisters, exchange.reg, values);
        default:
            // Write, Day and StartMinute end here, and so would a newly added kind, which would be
            // sent as a write unless given its own case.
            return Request::Registers(address, kCodeWriteReadRegisters, exchange.reg, values);
    }
}

}  // namespace tesmar
