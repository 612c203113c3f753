/*
 * Builds the list of ports to offer from device node names and a colon-separated list of extra
 * paths. SystemSerialPortNames feeds SerialPortNames with the real folder and the environment
 * variable, while other callers can pass their own lister. Built-in ports appear under COM names,
 * adapters and extra ports as paths.
 */
#include "tesmar/link/serial_ports.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tesmar {

namespace {

constexpr const char* kDeviceFolder = "/dev/";
constexpr int kComPortCount = 9;
// The adapters' node names: the prefix followed by the adapter's number.
constexpr std::string_view kAdapterPrefixes[] = {"ttyUSB", "ttyACM"};

// The number after `prefix` when the name is exactly the prefix and a number.
std::optional<unsigned> NumberAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Demanding that parsing reaches the end rejects "ttyUSB1x"; a number too large for unsigned
    // fails through the error code.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

void AddOnce(std::vector<std::string>& ports, std::string port) {
    if (!port.empty() && std::find(ports.begin(), ports.end(), port) == ports.end()) {
        ports.push_back(std::move(port));
    }
}

}  // namespace

std::vector<std::string> SystemDevices() {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep an unreadable folder from throwing. An error midway ends the
    // loop with the names gathered so far.
    for (std::filesystem::directory_iterator it(kDeviceFolder, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

std::vector<std::string> SerialPortNames(const DeviceLister& devices, std::string_view extraPorts) {
    const std::vector<std::string> names = devices();
    std::vector<std::string> ports;
    for (int n = 1; n <= kComPortCount; ++n) {
        // COM numbers start at 1 and ttyS nodes at 0, so COM1 is ttyS0.
        const std::string node = "ttyS" + std::to_string(n - 1);
        if (std::find(names.begin(), names.end(), node) != names.end()) {
            ports.push_back("COM" + std::to_string(n));
        }
    }
    for (std::string_view prefix : kAdapterPrefixes) {
        std::vector<std::pair<unsigned, std::string>> adapters;
        for (const std::string& name : names) {
            if (const auto number = NumberAfter(name, prefix)) {
                adapters.emplace_back(*number, kDeviceFolder + name);
            }
        }
        // Directory order is unspecified, and sorting by text would put ttyUSB10 before ttyUSB2;
        // the number leads the pair to prevent that.
        std::sort(adapters.begin(), adapters.end());
        for (auto& adapter : adapters) {
            AddOnce(ports, std::move(adapter.second));
        }
    }
    while (!extraPorts.empty()) {
        // Without a colon, find gives npos and the minimum turns it into the length, so the last
        // entry runs to the end.
        const std::size_t colon = std::min(extraPorts.find(':'), extraPorts.size());
        AddOnce(ports, std::string(extraPorts.substr(0, colon)));
        // Skips the entry and its colon. For "a:b" it removes 2 characters, then 1, as the minimum
        // keeps it from running past the end.
        extraPorts.remove_prefix(std::min(colon + 1, extraPorts.size()));
    }
    return ports;
}

std::vector<std::string> SystemSerialPortNames() {
    const char* extra = std::getenv(kExtraPortsVariable);
    // getenv gives null for an unset variable, from which a string_view must not be built.
    return SerialPortNames(&SystemDevices, extra ? extra : "");
}

}  // namespace tesmar
