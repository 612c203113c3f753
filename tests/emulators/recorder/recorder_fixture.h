#pragma once

// A recorder with its calibrator on a fake clock, driven by typed requests.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emulators/recorder/recorder.h"
#include "tests/support/fake_seams.h"

namespace emu::testing {

inline constexpr std::uint32_t kPassword = (1234u << 16) | 5678u;  // "12345678"

class RecorderTest : public ::testing::Test {
protected:
    static RecorderSettings Settings() {
        RecorderSettings s;
        s.serialNumber = 0x00012345;
        s.password = kPassword;
        s.busyAfterModeChange = std::chrono::milliseconds(200);
        return s;
    }

    void Advance(std::chrono::milliseconds d) { clock.monotonic += d; }

    Answer Write(std::uint16_t first, std::vector<std::uint16_t> values) {
        const auto count = static_cast<std::uint16_t>(values.size());
        return recorder.WriteRead(first, values, first, count);
    }

    void LogIn() { ASSERT_FALSE(Write(tesmar::kRegPassword, {1234, 5678}).IsRefusal()); }

    // Steps the mode register one value at a time, waiting out each busy period.
    void StepModeTo(std::uint16_t mode) {
        while (recorder.Status().mode != mode) {
            const auto next = static_cast<std::uint16_t>((recorder.Status().mode + 1) % 4);
            ASSERT_FALSE(Write(tesmar::kRegOperatingMode, {next}).IsRefusal());
            Advance(std::chrono::seconds(1));
        }
    }

    // Configures a recording that starts at `minute` of the recorder's current day and
    // switches to operating mode, as the dips page does.
    void StartRecording(std::uint16_t minute) {
        LogIn();
        StepModeTo(tesmar::kOperatingModeSetup);
        const auto day = static_cast<std::uint16_t>(recorder.Clock().Seconds() / 86400);
        ASSERT_FALSE(Write(tesmar::kRegClockDay, {day}).IsRefusal());
        ASSERT_FALSE(Write(tesmar::kRegRecordingStart, {minute, minute}).IsRefusal());
        StepModeTo(tesmar::kOperatingModeWork);
    }

    void SetSecondOfDay(std::int64_t second) {
        const std::int64_t day = recorder.Clock().Seconds() / 86400;
        recorder.Clock().Set(day * 86400 + second);
    }

    tesmar::testing::FakeClock clock;
    Calibrator calibrator;
    MeasuringUnit measuring{7};
    Recorder recorder{Settings(), clock, calibrator, measuring};
};

}  // namespace emu::testing
