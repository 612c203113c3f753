#pragma once

#include <cstdint>

namespace tesmar {

// When a recording started now would begin: at a whole minute of the recorder's day, 31 to 90
// seconds after the recorder's time. Near midnight the minute runs past the day's last
// (1440, 1441) while the day stays the current one.
// The latest a recording starts, in seconds after the recorder's time; the earliest is 30 s less.
inline constexpr std::uint32_t kLatestRecordingStart = 90;

struct RecordingStartTime {
    int day = 0;          // days since 2000-01-01, as register 672 takes it
    int minute = 0;       // minute of `day`
    int secondsToGo = 0;  // from the recorder's time to the start
};

RecordingStartTime RecordingStartAfter(std::uint32_t recorderSeconds);

// The second start register repeats the minute; the recorder takes midnight as 1440, not 0.
int RepeatedStartMinute(int minute);

}  // namespace tesmar
