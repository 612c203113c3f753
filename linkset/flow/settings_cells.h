#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace linkset {

// The recorder's settings memory as this program uses it: one byte per cell.
inline constexpr std::uint16_t kSpeedCell = 1022;
inline constexpr std::uint16_t kFrameModeCell = 1023;
inline constexpr std::uint16_t kModbusAddressCell = 1018;

// Display texts by index; the recorder stores only the index.
inline constexpr std::array<std::string_view, 11> kSpeedTexts{
    "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "57600", "76800", "115200"};
inline constexpr std::array<std::string_view, 4> kFrameModeTexts{"2 стоп-бита", "проверка чет",
                                                                 "проверка нечет", "8 бит"};

// What an empty list selection writes.
inline constexpr std::uint8_t kNoSelection = 255;

struct SettingsValues {
    std::uint8_t speedIndex = 0;
    std::uint8_t frameModeIndex = 0;
    std::uint8_t modbusAddress = 0;

    bool operator==(const SettingsValues&) const = default;
};

}  // namespace linkset
