/*
 * Supplies the serial lines an operator can pick and turns typed text into the same name-and-path
 * pairs. The numbered COM names map to /dev/ttyS paths by arithmetic alone, with no look at
 * whether the device exists, while USB and ACM adapters are listed only if the folder holds them.
 * No state is kept, so each listing reads the folder afresh.
 */
#include "linkset/serial/port_names.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace linkset {
namespace {

constexpr int kListedComPorts = 8;

bool IsAdapterName(const std::string& name) {
    return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
}

}  // namespace

std::string DevicePathOfPortIndex(std::uint8_t portIndex) {
    return "/dev/ttyS" + std::to_string(portIndex);
}

// The sum is done in int, so index 255 gives "COM256" and does not wrap to "COM0".
std::string PortNameOfIndex(std::uint8_t portIndex) {
    return "COM" + std::to_string(portIndex + 1);
}

std::vector<PortEntry> ListPorts(const std::string& deviceFolder, std::string_view extraPaths) {
    std::vector<PortEntry> ports;
    for (int index = 0; index < kListedComPorts; ++index) {
        const auto portIndex = static_cast<std::uint8_t>(index);
        ports.push_back({PortNameOfIndex(portIndex), DevicePathOfPortIndex(portIndex)});
    }
    std::vector<std::string> adapters;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened yields an empty range, and the
    // list simply has no adapters.
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder, error)) {
        if (IsAdapterName(entry.path().filename().string())) {
            adapters.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the list stable. The order is by character:
    // ttyUSB10 comes before ttyUSB2.
    std::sort(adapters.begin(), adapters.end());
    for (const auto& path : adapters) {
        ports.push_back({path, path});
    }
    while (!extraPaths.empty()) {
        const auto colon = extraPaths.find(':');
        const auto path = std::string(extraPaths.substr(0, colon));
        if (!path.empty()) {
            ports.push_back({path, path});
        }
        // Without a further colon the rest becomes empty and ends the loop; "/a::/b" gives two
        // entries, the empty piece being skipped.
        extraPaths = colon == std::string_view::npos ? "" : extraPaths.substr(colon + 1);
    }
    return ports;
}

PortEntry PortFromText(const std::string& text) {
    if (text.size() > 3 && text.compare(0, 3, "COM") == 0) {
        unsigned number = 0;
        const char* first = text.data() + 3;
        const char* last = text.data() + text.size();
        const auto [end, error] = std::from_chars(first, last, number);
        // The whole remainder must be a number from 1 to 255. "COM3" becomes index 2, /dev/ttyS2;
        // "COM0", "COM256" and "COM3x" fall through and are taken as device paths.
        if (error == std::errc() && end == last && number >= 1 && number <= 255) {
            const auto portIndex = static_cast<std::uint8_t>(number - 1);
            return {PortNameOfIndex(portIndex), DevicePathOfPortIndex(portIndex)};
        }
    }
    return {text, text};
}

}  // namespace linkset
