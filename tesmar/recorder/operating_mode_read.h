#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/procedure.h"

namespace tesmar {

// The patient read of the recorder's operating mode: busy answers are read again a pause
// apart, up to the polling limit; any other failure is shown (warning) and ends the read.
class OperatingModeRead : public Procedure {
public:
    OperatingModeRead(ModbusServer& server, OperatorPrompts& prompts, const Clock& clock,
                      const std::int32_t& modbusAddress);

    Step Start() override;
    Step Tick() override;

    // The mode read once the read succeeded; -1 before, and after a failure.
    int Mode() const { return mode_; }

    // What the operator is told when the recorder stays busy past the polling limit.
    static std::string LimitText();

private:
    Step ReadOnce();

    ModbusServer& server_;
    OperatorPrompts& prompts_;
    const Clock& clock_;
    const std::int32_t& modbusAddress_;
    int mode_ = -1;
    // A busy recorder is given up when still busy by then.
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace tesmar
