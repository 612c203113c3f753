#pragma once

// The in-memory recorder as the dips page works with it, for its tests and its pictures.

#include <QElapsedTimer>
#include <QTest>
#include <cstdint>
#include <functional>

#include "tesmar/recorder/recorder_registers.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar::testing {

// Noon of a recorder's day: a recording started then begins 60 s later.
inline constexpr std::uint32_t kDipsNoon = 9479u * 86400 + 12 * 3600;

// Logged in, in setup mode, the recorder's clock at noon.
inline void ReadyForDips(SheetHarness& h) {
    h.record.modbusAddress = 1;
    h.record.loggedIn = true;
    h.record.password = h.recorder.password;
    h.recorder.registers[kRegOperatingMode] = kOperatingModeSetup;
    h.recorder.registers[kRegClock] = static_cast<std::int32_t>(kDipsNoon >> 16);
    h.recorder.registers[kRegClock + 1] = static_cast<std::int32_t>(kDipsNoon & 0xFFFF);
}

// One dip (residual voltage word, duration word) in the recording's first log block, the end
// of the log after it. The block's last 16 words, which hold no events, are all ones: read as
// events they would be dips and overvoltages out of every tolerance.
inline void LogOneDip(RecorderModel& recorder, std::int32_t levelWord, std::int32_t durationWord) {
    recorder.blocks[{kBlockEventLogFirst, kEventLogOffset}] = durationWord;
    recorder.blocks[{kBlockEventLogFirst, kEventLogOffset + 1}] = kEventDipBit | levelWord;
    for (int word = 16; word < kEventLogBlockWords; ++word) {
        recorder.blocks[{kBlockEventLogFirst, kEventLogOffset + word}] = 0xFFFF;
    }
    recorder.failures[RecorderModel::kBlockRead] = {Through(), ExceptionReply(4)};
}

// Runs the event loop until `done` holds, for at most ten seconds.
inline bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 10000) {
        QTest::qWait(5);
    }
    return done();
}

}  // namespace tesmar::testing
