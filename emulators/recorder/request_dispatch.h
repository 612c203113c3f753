#pragma once

#include <string>

#include "emulators/recorder/recorder.h"
#include "tesmar/link/modbus_pdu.h"

namespace emu {

// The recorder's reply to one decoded Modbus request.
tesmar::ModbusReply Serve(Recorder& recorder, const tesmar::ModbusRequest& request);

// A short description of a request for the operator, e.g. "write 518 x1".
std::string DescribeRequest(const tesmar::ModbusRequest& request);

}  // namespace emu
