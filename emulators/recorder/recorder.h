#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "emulators/recorder/answer.h"
#include "emulators/recorder/calibrator.h"
#include "emulators/recorder/event_log.h"
#include "emulators/recorder/measuring_unit.h"
#include "emulators/recorder/recorder_clock.h"
#include "tesmar/clock/clock.h"
#include "tesmar/recorder/recorder_registers.h"

namespace emu {

// What makes one recorder different from another.
struct RecorderSettings {
    std::uint32_t serialNumber = 1;
    std::uint32_t password = 0;  // high 16 bits: digits 1-4, low 16 bits: digits 5-8
    std::uint32_t model = tesmar::kRecorderModelVm714;
    std::chrono::milliseconds busyAfterModeChange{200};  // after every change but 0 -> 1
};

// The identification values 1..7 (value 1 travels as a byte).
struct Identification {
    std::uint8_t exception = 0;
    std::array<std::uint32_t, 7> values{};
};

// A readable summary for the control channel and the window.
struct RecorderStatus {
    int mode = 0;
    bool loggedIn = false;
    bool busy = false;
    std::int64_t clockSeconds = 0;
    bool recording = false;           // in operating mode with a recording configured
    std::int64_t recordingStart = 0;  // seconds since 2000-01-01
    std::size_t events = 0;
};

// The recorder's registers, memory blocks and rules, with the calibrator on its inputs.
// Every request method first lets armed events happen, then answers.
class Recorder {
public:
    Recorder(const RecorderSettings& settings, const tesmar::Clock& clock, Calibrator& calibrator,
             MeasuringUnit& measuring);

    Answer ReadHolding(std::uint16_t first, std::uint16_t count);
    Answer ReadMeasured(std::uint16_t first, std::uint16_t count);
    // Writes `values` at `writeFirst`, then reads `readCount` registers at `readFirst`.
    Answer WriteRead(std::uint16_t writeFirst, const std::vector<std::uint16_t>& values,
                     std::uint16_t readFirst, std::uint16_t readCount);
    Identification Identify();
    Answer WriteBlock(std::uint32_t block, std::uint16_t offset,
                      const std::vector<std::uint16_t>& values);
    Answer ReadBlock(std::uint32_t block, std::uint16_t offset, std::uint16_t count);

    // The calibrator plays a dip or overvoltage now; true when the recorder logged it (it logs
    // only while recording, from the recording's start minute on).
    bool Play(const VoltageEvent& event);
    // Plays the selected signal's event once per recording, as soon as the recording starts.
    void SetAutoPlay(bool on) { autoPlay_ = on; }
    bool AutoPlay() const { return autoPlay_; }

    void LogOut() { loggedIn_ = false; }
    RecorderClock& Clock() { return clock_; }
    std::uint32_t SerialNumber() const { return settings_.serialNumber; }
    RecorderStatus Status() const;

private:
    struct Recording {
        std::int64_t start = 0;
        bool played = false;
    };

    bool Busy() const;
    void CatchUp();
    std::optional<std::uint16_t> HoldingValue(std::uint16_t address) const;
    Answer ReadHoldingNow(std::uint16_t first, std::uint16_t count) const;
    std::uint8_t CheckWrite(std::uint16_t first, const std::vector<std::uint16_t>& values) const;
    void Store(std::uint16_t address, std::uint16_t value);
    void ChangeMode(std::uint16_t mode);
    void WritePassword(const std::vector<std::uint16_t>& values);
    bool RecordingRunning() const;

    RecorderSettings settings_;
    const tesmar::Clock& monotonic_;
    Calibrator& calibrator_;
    MeasuringUnit& measuring_;
    RecorderClock clock_;
    std::map<std::uint16_t, std::uint16_t> stored_;  // plain stored registers
    std::vector<std::uint16_t> eventConfig_;
    EventLog log_;
    std::array<std::uint16_t, 2> passwordAnswer_{};
    bool loggedIn_ = false;
    std::uint16_t mode_ = tesmar::kOperatingModeSetup;
    std::chrono::steady_clock::time_point busyUntil_{};
    std::optional<Recording> recording_;
    bool autoPlay_ = true;
};

}  // namespace emu
