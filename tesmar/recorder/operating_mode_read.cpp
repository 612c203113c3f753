#include "tesmar/recorder/operating_mode_read.h"

#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

OperatingModeRead::OperatingModeRead(ModbusServer& server, OperatorPrompts& prompts,
                                     const Clock& clock, const std::int32_t& modbusAddress)
    : server_(server), prompts_(prompts), clock_(clock), modbusAddress_(modbusAddress) {}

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
    RegisterArray mode(1);
    if (server_.ReadRegisters(modbusAddress_, kRegOperatingMode, 1, mode)) {
        mode_ = mode.Get(0);
        return Step::Success();
    }
    if (!IsRecorderBusy(server_.LastError())) {
        prompts_.Message(server_.LastErrorText(), MessageIcon::Warning);
        return Step::Failure();
    }
    if (clock_.Monotonic() < deadline_) {
        return Step::After(kPollPause);
    }
    prompts_.Message(LimitText(), MessageIcon::Warning);
    return Step::Failure();
}

}  // namespace tesmar
