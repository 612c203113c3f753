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

RecordingStart::RecordingStart(RecorderSession& recorder, Procedure& toSetupMode)
    : recorder_(recorder),
      server_(recorder.Server()),
      prompts_(recorder.Prompts()),
      toSetupMode_(toSetupMode) {}

Step RecordingStart::Start() {
    phase_ = Phase::SetupMode;
    cancelledWhileWaiting_ = false;
    exchanges_ = Exchanges();
    next_ = 0;
    return AfterSetupMode(toSetupMode_.Start());
}

Step RecordingStart::Tick() {
    switch (phase_) {
        case Phase::SetupMode:
            return AfterSetupMode(toSetupMode_.Tick());
        case Phase::Configuring:
            return Configure();
        case Phase::Waiting:
            if (!wait_.Tick()) {
                return Step::After(SecondsWait::kTick);
            }
            phase_ = Phase::Done;
            return Step::Success();
        case Phase::Done:
            break;
    }
    return Step::Failure();
}

void RecordingStart::Cancel() {
    if (phase_ == Phase::SetupMode) {
        toSetupMode_.Cancel();
    }
    cancelledWhileWaiting_ = phase_ == Phase::Waiting;
    phase_ = Phase::Done;
}

Step RecordingStart::AfterSetupMode(Step step) {
    if (!step.Finished()) {
        return step;
    }
    if (!step.Succeeded()) {
        phase_ = Phase::Done;
        return step;
    }
    phase_ = Phase::Configuring;
    return Step::After(kNextExchange);
}

Step RecordingStart::Configure() {
    if (!exchanges_[next_]()) {
        phase_ = Phase::Done;
        return Step::Failure();
    }
    if (++next_ < exchanges_.size()) {
        return Step::After(kNextExchange);
    }
    phase_ = Phase::Waiting;
    wait_.Begin(start_.secondsToGo);
    return Step::After(SecondsWait::kTick);
}

std::vector<RecordingStart::Exchange> RecordingStart::Exchanges() {
    constexpr bool kLogin = true;
    const auto& [zeroBeforeMode, zeroBeforeClock] = kRegRecordingZeroWords;
    std::vector<Exchange> all;
    for (const auto& block : EventConfigurationWrites()) {
        all.push_back([this, block] { return WriteBlock(block.offset, block.words); });
    }
    const auto name = DipsProgrammeName();
    all.insert(all.end(),
               {
                   [this, name] {
                       return Write(kRegDipsProgrammeName, {name.begin(), name.end()}, kLogin);
                   },
                   [this] { return Write(kRegConnectionScheme, {kConnectionSchemeStar}, kLogin); },
                   [this] { return Write(kRegNominalVoltage, {kNominalVoltage220}, kLogin); },
                   [this, reg = zeroBeforeClock] { return Write(reg, {0}, kLogin); },
                   [this] { return ReadClock(); },
                   [this] { return Write(kRegClockDay, {start_.day}, kLogin); },
                   [this] {
                       return Write(kRegRecordingStart,
                                    {start_.minute, RepeatedStartMinute(start_.minute)}, kLogin);
                   },
               });
    for (const int reg : kRegRecordingZeroPairs) {
        all.push_back([this, reg] { return Write(reg, {0, 0}, !kLogin); });
    }
    all.insert(all.end(),
               {
                   [this, reg = zeroBeforeMode] { return Write(reg, {0}, kLogin); },
                   [this] { return Write(kRegOperatingMode, {kOperatingModeWork}, kLogin); },
                   [this] { return ConfirmWorkMode(); },
               });
    return all;
}

bool RecordingStart::WriteBlock(int offset, std::span<const std::int32_t> words) {
    if (!recorder_.LogIn()) {
        return false;
    }
    RegisterArray values(words.size());
    values.PutAll(words);
    return server_.BlockRequest(recorder_.Address(), kCodeWriteBlock, kBlockEventConfiguration,
                                offset, static_cast<int>(words.size()), values) ||
           Failed();
}

bool RecordingStart::Write(int reg, std::vector<std::int32_t> words, bool loginFirst) {
    if (loginFirst && !recorder_.LogIn()) {
        return false;
    }
    RegisterArray values(words.size());
    values.PutAll(words);
    return server_.RegisterRequest(recorder_.Address(), kCodeWriteReadRegisters, reg,
                                   static_cast<int>(words.size()), values) ||
           Failed();
}

bool RecordingStart::ReadClock() {
    RegisterArray time(2);
    if (!server_.RegisterRequest(recorder_.Address(), kCodeReadRegisters, kRegClock, 2, time)) {
        return Failed();
    }
    start_ = RecordingStartAfter(RecorderSeconds(time.Get(0), time.Get(1)));
    return true;
}

bool RecordingStart::ConfirmWorkMode() {
    RegisterArray mode(1);
    if (!server_.RegisterRequest(recorder_.Address(), kCodeReadRegisters, kRegOperatingMode, 1,
                                 mode)) {
        return Failed();
    }
    if (mode.Get(0) != kOperatingModeWork) {
        prompts_.Message(kTextNotWorking, MessageIcon::None, MessageButtons::Ok,
                         kSystemDefaultCaption);
        return false;
    }
    return true;
}

bool RecordingStart::Failed() {
    prompts_.Message(server_.LastErrorText(), MessageIcon::Warning);
    return false;
}

}  // namespace tesmar
