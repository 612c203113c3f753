#include "tesmar/recorder/clock_setting.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

ClockSetting::ClockSetting(RecorderSession& recorder, const Clock& clock,
                           std::optional<LocalTime> manual)
    : recorder_(recorder),
      clock_(clock),
      manual_(manual),
      modeSwitch_(recorder, clock, {.askConfirmation = true, .silent = false}) {}

Step ClockSetting::Start() {
    return AfterSwitch(modeSwitch_.Start());
}

Step ClockSetting::Tick() {
    return AfterSwitch(modeSwitch_.Tick());
}

void ClockSetting::Cancel() {
    modeSwitch_.Cancel();
}

Step ClockSetting::AfterSwitch(Step step) {
    if (!step.Finished() || !step.Succeeded()) {
        return step;
    }
    if (!recorder_.LogIn()) {
        return Step::Failure();
    }
    const auto seconds =
        static_cast<std::uint32_t>(SecondsSince2000(manual_.value_or(clock_.Now())));
    RegisterArray words(2);
    words.Set(0, static_cast<std::int32_t>(seconds >> 16));
    words.Set(1, static_cast<std::int32_t>(seconds & 0xFFFF));
    ModbusServer& server = recorder_.Server();
    if (!server.RegisterRequest(recorder_.Address(), kCodeWriteReadRegisters, kRegClock, 2,
                                words)) {
        recorder_.Prompts().Message(server.LastErrorText(), MessageIcon::None);
        return Step::Failure();
    }
    return Step::Success();
}

}  // namespace tesmar
