#pragma once

// The recorder's Modbus side as the emulator serves it: registers, memory blocks, answers.

#include <cstdint>

namespace emu::recorder_map {

// Identification reply (report server ID).
inline constexpr std::uint32_t kDeviceFamily = 208;
inline constexpr std::uint32_t kModelVm714 = 2;
inline constexpr std::uint32_t kModelVm713 = 1;

// Holding registers.
inline constexpr std::uint16_t kSerialHigh = 0;    // 0-1: serial number, high word first
inline constexpr std::uint16_t kPasswordHigh = 2;  // 2-3: password, high word first
inline constexpr std::uint16_t kMode = 518;
inline constexpr std::uint16_t kProgrammeName = 568;  // 568-572
inline constexpr std::uint16_t kProgrammeNameWords = 5;
inline constexpr std::uint16_t kNominalVoltage = 641;
inline constexpr std::uint16_t kRecordingDay = 672;
inline constexpr std::uint16_t kRecordingReserved = 673;
inline constexpr std::uint16_t kScheme = 674;
inline constexpr std::uint16_t kClockHigh = 690;  // 690-691: seconds since 2000-01-01
inline constexpr std::uint16_t kRecordingFlags = 769;
inline constexpr std::uint16_t kStartMinute = 770;         // 770-771
inline constexpr std::uint16_t kRecordingTailFirst = 774;  // 774-783
inline constexpr std::uint16_t kRecordingTailLast = 783;

inline constexpr std::uint16_t kModeCount = 4;
inline constexpr std::uint16_t kModeSetup = 0;
inline constexpr std::uint16_t kModeOperating = 1;
inline constexpr std::uint16_t kSchemeStar = 0;
inline constexpr std::uint16_t kSchemeTriangle = 1;
inline constexpr std::uint16_t kPasswordRejected = 65535;

// Input registers (measured values, each quantity x 100).
inline constexpr std::uint16_t kMainBlock = 2303;
inline constexpr std::uint16_t kMainBlockWords = 10;
inline constexpr std::uint16_t kMainFrequency = 0;
inline constexpr std::uint16_t kMainK0u = 2;
inline constexpr std::uint16_t kMainK2u = 3;
inline constexpr std::uint16_t kMainVoltageA = 7;  // 7, 8, 9: channels A, B, C
inline constexpr std::uint16_t kHarmonicBlocks[3] = {8707, 16899, 25091};  // phases A, B, C
inline constexpr std::uint16_t kHarmonicBlockWords = 39;                   // orders 2..40
inline constexpr int kFirstHarmonicOrder = 2;

// Memory blocks.
inline constexpr std::uint32_t kEventConfigBlock = 0x30000;
inline constexpr std::uint16_t kEventConfigFirst = 0x1000;
inline constexpr std::uint16_t kEventConfigWords = 0x200;  // 0x1000..0x11FF
inline constexpr std::uint32_t kEventLogBlock = 0x100000;  // + n for event block n
inline constexpr std::uint16_t kEventLogOffset = 0x8000;
inline constexpr std::uint16_t kEventLogWords = 32;
inline constexpr int kEventsPerBlock = 8;
inline constexpr std::uint32_t kEventLogBlockLimit = 0x10000;  // event blocks n below this

// Event log words.
inline constexpr std::uint16_t kEventOvervoltageBit = 0x8000;
inline constexpr std::uint16_t kEventDipBit = 0x4000;
inline constexpr std::uint16_t kEventValueMask = 0x3FFF;
inline constexpr double kEventVoltUnit = 0.04;  // V per unit
inline constexpr double kEventTimeUnitMs = 10;  // ms per unit
inline constexpr double kEventReferenceVolts = 220;

}  // namespace emu::recorder_map
