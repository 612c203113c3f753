#pragma once

#include <cstdint>
#include <string>

#include "tesmar/clock/clock.h"

namespace tesmar {

// The recorder keeps its clock as seconds since 2000-01-01 00:00:00 in registers 690-691,
// high word first; it knows no time zone.
std::uint32_t RecorderSeconds(std::int32_t highWord, std::int32_t lowWord);
LocalTime RecorderTimeOf(std::uint32_t seconds);
// The seconds a moment lies after 2000-01-01 00:00:00, wrapped to 32 bits as the registers
// take them (high word, then low word, two's complement).
std::int32_t SecondsSince2000(const LocalTime& time);
// "%02d.%02d.%04d %02d:%02d:%02d": day, month, year, hour, minute, second.
std::string FormatRecorderTime(const LocalTime& time);

}  // namespace tesmar
