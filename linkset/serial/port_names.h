#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linkset {

// A line the operator can choose: the name shown and the device behind it.
struct PortEntry {
    std::string name;
    std::string devicePath;
};

// "COM(n+1)" is /dev/ttyS(n).
std::string DevicePathOfPortIndex(std::uint8_t portIndex);
std::string PortNameOfIndex(std::uint8_t portIndex);

// COM1..COM8 first and in order, then the USB and ACM adapters found in deviceFolder, then the
// paths listed in extraPaths (separated by ':'), each shown under its own path.
std::vector<PortEntry> ListPorts(const std::string& deviceFolder, std::string_view extraPaths);

// "COM3" or a device path, as typed on a command line.
PortEntry PortFromText(const std::string& text);

}  // namespace linkset
