/*
 * Joins the recorder's two clock registers into one count of seconds, splits that count into a
 * calendar date and time, and prints it as text.
 */
#include "tesmar/recorder/recorder_time.h"

#include <chrono>
#include <cstdio>

namespace tesmar {
namespace {

constexpr std::uint32_t kWordMask = 0xFFFF;
constexpr std::uint32_t kSecondsPerDay = 86400;

}  // namespace

std::uint32_t RecorderSeconds(std::int32_t highWord, std::int32_t lowWord) {
    // Each word is masked first because one held as a negative number would spread its sign bits
    // over the other half: a low word of -1 counts as 65535.
    return (static_cast<std::uint32_t>(highWord) & kWordMask) << 16 |
           (static_cast<std::uint32_t>(lowWord) & kWordMask);
}

LocalTime RecorderTimeOf(std::uint32_t seconds) {
    using namespace std::chrono;
    const sys_days epoch = year{2000} / January / 1;
    // For 86461 the quotient is day 1 and the remainder 61 s, so 2000-01-02 00:01:01.
    const year_month_day date{epoch + days{seconds / kSecondsPerDay}};
    const std::uint32_t ofDay = seconds % kSecondsPerDay;
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(ofDay / 3600),
            static_cast<int>(ofDay / 60 % 60),
            static_cast<int>(ofDay % 60)};
}

std::string FormatRecorderTime(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace tesmar
