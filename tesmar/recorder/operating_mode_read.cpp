#include "tesmar/recorder/operating_mode_read.h"

#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

OperatingModeRead::OperatingModeRead(RecorderSession& recorder, const Clock& clock)
    : recorder_(recorder), clock_(clock) {}

std::string OperatingModeRead::LimitText() {
    return "Регистратор занят: режим работы не прочитан в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

Step OperatingModeRead::Start() {
    deadline_ = clock_.Monotonic() + kPollLimit;
    return ReadOnce();
}

Step OperatingModeRead::Tick() {
    return ReadOnce();
}

Step OperatingModeRead::ReadOnce() {
    ModbusServer& server = recorder_.Server();
    RegisterArray mode(1);
    if (server.ReadRegisters(recorder_.Address(), kRegOperatingMode, 1, mode)) {
        mode_ = mode.Get(0);
        return Step::Success();
    }
    if (!IsRecorderBusy(server.LastError())) {
        recorder_.Prompts().Message(server.LastErrorText(), MessageIcon::Warning);
        return Step::Failure();
    }
    if (clock_.Monotonic() < deadline_) {
        return Step::After(kPollPause);
    }
    recorder_.Prompts().Message(LimitText(), MessageIcon::Warning);
    return Step::Failure();
}

}  // namespace tesmar
