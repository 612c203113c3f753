/*
 * Moves the connection entries between the profile and a settings struct, and derives from their
 * texts the Modbus address and the string that opens the line. The entries stay texts throughout;
 * only ModbusAddressOf interprets one as a number.
 */
#include "tesmar/recorder/connection_settings.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tesmar {

ConnectionSettings LoadConnectionSettings(const Profile& profile) {
    const ConnectionSettings defaults;
    // The order follows the struct's members, as the values are assigned by position: bit rate,
    // port, address.
    return {profile.GetString(kProfileBitRate, defaults.bitRate),
            profile.GetString(kProfileComPort, defaults.comPort),
            profile.GetString(kProfileModbusAddress, defaults.modbusAddress)};
}

void SaveConnectionSettings(Profile& profile, const ConnectionSettings& settings) {
    profile.SetString(kProfileBitRate, settings.bitRate);
    profile.SetString(kProfileComPort, settings.comPort);
    profile.SetString(kProfileModbusAddress, settings.modbusAddress);
}

std::int32_t ModbusAddressOf(std::string_view text) {
    auto it = std::find_if_not(text.begin(), text.end(),
                               [](unsigned char c) { return std::isspace(c) != 0; });
    bool negative = false;
    if (it != text.end() && (*it == '+' || *it == '-')) {
        negative = *it++ == '-';
    }
    // Accumulated past the 32-bit range only as far as needed to hold it at the limit.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; it != text.end() && *it >= '0' && *it <= '9'; ++it) {
        // The cap is one above the positive limit because a negative number may reach -2147483648;
        // a positive one is cut to 2147483647 below. Parsing stops at the first non-digit, so "
        // -12x" gives -12.
        value = std::min(value * 10 + (*it - '0'), kLimit + 1);
    }
    if (negative) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min(value, kLimit));
}

std::string ConnectionString(const ConnectionSettings& settings) {
    return settings.comPort + "," + settings.bitRate + ",E,7,2";
}

}  // namespace tesmar
