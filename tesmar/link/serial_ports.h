#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// The names of the device nodes in the device folder (/dev on this system).
using DeviceLister = std::function<std::vector<std::string>()>;

// The names of the device folder as the system has them; none when it cannot be read.
std::vector<std::string> SystemDevices();

// Colon-separated device paths offered besides the ones found, e.g. a pseudo-terminal.
inline constexpr const char* kExtraPortsVariable = "TESMAR_EXTRA_PORTS";

// The ports offered on the connection page, in this order: "COM1" ... "COM9" whose
// /dev/ttyS0 ... /dev/ttyS8 exists, then the USB and ACM adapters by number, then every path of
// `extraPorts` (empty entries and repeats left out).
std::vector<std::string> SerialPortNames(const DeviceLister& devices, std::string_view extraPorts);

// The same for the running program: its devices and the variable's paths.
std::vector<std::string> SystemSerialPortNames();

}  // namespace tesmar
