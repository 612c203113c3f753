/*
 * Chooses the whole minute at which a recording starts from a recorder clock reading.
 */
#include "tesmar/recorder/recording_start_time.h"

#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {
namespace {

constexpr std::uint32_t kSecondsInADay = 86400;
constexpr std::uint32_t kSecondsPerMinute = 60;

}  // namespace

RecordingStartTime RecordingStartAfter(std::uint32_t recorderSeconds) {
    const std::uint32_t ofDay = recorderSeconds % kSecondsInADay;
    // Division rounds down: 36029 s into the day gives minute 601, 31 s ahead, and one second
    // later 36120 / 60 gives minute 602, 90 s ahead.
    const std::uint32_t minute = (ofDay + kLatestRecordingStart) / kSecondsPerMinute;
    return {
        .day = static_cast<int>(recorderSeconds / kSecondsInADay),
        .minute = static_cast<int>(minute),
        .secondsToGo = static_cast<int>(minute * kSecondsPerMinute - ofDay),
    };
}

int RepeatedStartMinute(int minute) {
    return minute == 0 ? kRecordingStartMidnight : minute;
}

}  // namespace tesmar
