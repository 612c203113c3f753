#pragma once

#include <atomic>
#include <string>

#include "emulators/recorder/modbus_responder.h"
#include "tesmar/link/transport.h"

namespace emu {

// Moves bytes between the line and the responder until asked to stop (checked several times
// a second) or until the line fails; then returns why it stopped ("" when asked to). A tenth of
// a second without a byte ends any partly received frame.
std::string PumpLine(tesmar::Transport& line, ModbusResponder& responder,
                     const std::atomic<bool>& stop);

}  // namespace emu
