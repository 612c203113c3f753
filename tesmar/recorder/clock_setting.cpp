#include "tesmar/recorder/clock_setting.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

ClockSetting::ClockSetting(ModbusServer& server, OperatorPrompts& prompts, const Clock& clock,
                           RecorderLoginState login, std::optional<LocalTime> manual)
    : server_(server),
      prompts_(prompts),
      clock_(clock),
      login_(login),
      manual_(manual),
      modeSwitch_(server, prompts, clock, login, {.askConfirmation = true, .silent = false}) {}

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
    if (!LoginCheck(server_, prompts_, login_)) {
        return Step::Failure();
    }
    const auto seconds =
        static_cast<std::uint32_t>(SecondsSince2000(manual_.value_or(clock_.Now())));
    RegisterArray words(2);
    words.Set(0, static_cast<std::int32_t>(seconds >> 16));
    words.Set(1, static_cast<std::int32_t>(seconds & 0xFFFF));
    if (!server_.RegisterRequest(login_.modbusAddress, kCodeWriteReadRegisters, kRegClock, 2,
                                 words)) {
        prompts_.Message(server_.LastErrorText(), MessageIcon::None);
        return Step::Failure();
    }
    return Step::Success();
}

}  // namespace tesmar
