#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tesmar/core/profile.h"

namespace tesmar {

// The connection page's entries, kept as the texts the operator chose or typed.
struct ConnectionSettings {
    std::string bitRate = "115200";
    std::string comPort = "COM1";
    std::string modbusAddress = "255";
    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

// Profile value names.
inline constexpr const char* kProfileBitRate = "BitRate";
inline constexpr const char* kProfileComPort = "ComPort";
inline constexpr const char* kProfileModbusAddress = "ModbusAddress";

// The stored settings; a value never stored keeps its default.
ConnectionSettings LoadConnectionSettings(const Profile& profile);
void SaveConnectionSettings(Profile& profile, const ConnectionSettings& settings);

// The leading decimal number of the address text (leading blanks and a sign allowed), 0 when
// there is none; the range is left to the recorder. Values beyond 32 bits are held at the limit.
std::int32_t ModbusAddressOf(std::string_view text);

// "PORT,BAUD,E,7,2": the recorder line is always even parity, 7 data bits, 2 stop bits.
std::string ConnectionString(const ConnectionSettings& settings);

}  // namespace tesmar
