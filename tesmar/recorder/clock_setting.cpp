/*
 * Sets the recorder's clock in three steps that build on each other: the mode switch, the login
 * and one register write. A step that fails ends the procedure before the next one starts.
 */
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

Procedure::Body ClockSetting::Run() {
    if (!(co_await Inner(modeSwitch_)).Succeeded()) {
        co_return Step::Failure();
    }
    LogIn login(recorder_);
    if (!(co_await Inner(login)).Succeeded()) {
        co_return Step::Failure();
    }
    // The PC's clock is read only here, since the operator's confirmation and the login may have
    // taken a while.
    const auto seconds =
        static_cast<std::uint32_t>(SecondsSince2000(manual_.value_or(clock_.Now())));
    RegisterArray words(2);
    // For 800000000 seconds (0x2FAF0800) the words are 12207 and 2048; ClockReading joins them in
    // the same order.
    words.Set(0, static_cast<std::int32_t>(seconds >> 16));
    words.Set(1, static_cast<std::int32_t>(seconds & 0xFFFF));
    const Request write =
        Request::Registers(recorder_.Address(), kCodeWriteReadRegisters, kRegClock, words);
    const Reply reply = co_await Send(recorder_, write);
    if (!reply.Ok()) {
        const MessagePrompt failed{reply.ErrorText(), MessageIcon::None};
        co_await Tell(recorder_, failed);
        co_return Step::Failure();
    }
    co_return Step::Success();
}

}  // namespace tesmar
