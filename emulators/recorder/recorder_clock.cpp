/*
 * Keeps the recorder's time as a base value plus the monotonic seconds elapsed since that base was
 * set. The machine's local time is read only in the constructor, so later changes to it do not
 * move this clock. The conversions go through a count of days, shifted so that 2000-01-01 is day
 * 0.
 */
#include "emulators/recorder/recorder_clock.h"

namespace emu {
namespace {

constexpr std::int64_t kSecondsInADay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-days algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years run from March here, which puts the leap day last. 2000-01-01 counts as year 1999 with
    // doy 306, and the result is 10957.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

const std::int64_t kEpoch2000 = DaysFromCivil(2000, 1, 1);

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds down where plain division rounds toward zero: second -1 falls on day -1 at 86399
    // seconds, which is 1999-12-31 23:59:59.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::int64_t SecondsSince2000(const tesmar::LocalTime& t) {
    const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpoch2000;
    return days * kSecondsInADay + t.hour * 3600 + t.minute * 60 + t.second;
}

tesmar::LocalTime TimeFromSecondsSince2000(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kSecondsInADay) + kEpoch2000;
    const std::int64_t inDay = seconds - FloorDiv(seconds, kSecondsInADay) * kSecondsInADay;
    // Inverse of DaysFromCivil.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 9 is December (12) and 10 is January (1), which belongs to the
    // next calendar year.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    return {year,
            month,
            day,
            static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60),
            static_cast<int>(inDay % 60)};
}

RecorderClock::RecorderClock(const tesmar::Clock& clock) : clock_(clock) {
    Set(SecondsSince2000(clock_.Now()));
}

std::int64_t RecorderClock::Seconds() const {
    const auto elapsed = clock_.Monotonic() - baseTaken_;
    return base_ + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}

void RecorderClock::Set(std::int64_t secondsSince2000) {
    base_ = secondsSince2000;
    baseTaken_ = clock_.Monotonic();
}

}  // namespace emu
