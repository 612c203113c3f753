#pragma once

#include <cstdint>

// The recorder's registers and memory blocks as the wizard uses them (decimal register numbers;
// multi-register values high word first).

namespace tesmar {

// Identification: a ВМ7.14 answers this family in value 1 and this model in value 2
// (a ВМ7.13 answers model 1 and is refused).
inline constexpr std::int32_t kRecorderFamily = 208;
inline constexpr std::int32_t kRecorderModelVm714 = 2;
inline constexpr std::int32_t kRecorderModelVm713 = 1;
inline constexpr int kIdentSerialNumberIndex = 6;  // the seventh value

inline constexpr int kRegSerialNumber = 0;  // 2 registers
inline constexpr int kRegPassword = 2;      // 2 registers; the answer 65535, 65535 is a refusal
inline constexpr std::int32_t kPasswordRejectedWord = 65535;

inline constexpr int kRegOperatingMode = 518;  // advanced one step at a time, modulo 4
inline constexpr int kOperatingModeSetup = 0;
inline constexpr int kOperatingModeWork = 1;  // "РАБОТА"
inline constexpr int kOperatingModeCount = 4;

inline constexpr int kRegDipsProgrammeName = 568;  // 5 registers
inline constexpr int kDipsProgrammeNameCount = 5;
inline constexpr int kRegNominalVoltage = 641;  // hundredths of a volt
inline constexpr int kRegClockDay = 672;        // days since 2000-01-01
inline constexpr int kRegConnectionScheme = 674;
inline constexpr int kConnectionSchemeStar = 0;
inline constexpr int kConnectionSchemeTriangle = 1;
inline constexpr int kRegClock = 690;           // 2 registers: seconds since 2000-01-01 00:00:00
inline constexpr int kRegRecordingStart = 770;  // 2 registers: start minute, the same again
inline constexpr int kRecordingStartMidnight = 1440;  // written instead of minute 0
// Written 0 before a recording starts; the wizard relies on no other meaning.
inline constexpr int kRegRecordingZeroWords[] = {673, 769};
inline constexpr int kRegRecordingZeroPairs[] = {774, 778, 782};

// Measured values, read with the measurement code; each register holds the value times the
// scale.
inline constexpr double kMeasuredValueScale = 100;
inline constexpr int kRegMainBlock = 2303;  // 10 registers: frequency, unbalance, voltages
inline constexpr int kMainBlockCount = 10;
inline constexpr int kMainWordFrequency = 0;
inline constexpr int kMainWordK0u = 2;
inline constexpr int kMainWordK2u = 3;
inline constexpr int kMainWordVoltageA = 7;       // 7, 8, 9: channels A, B, C
inline constexpr int kRegHarmonicsPhaseA = 8707;  // 39 registers each: orders 2..40
inline constexpr int kRegHarmonicsPhaseB = 16899;
inline constexpr int kRegHarmonicsPhaseC = 25091;
inline constexpr int kRegHarmonicsPhases[] = {kRegHarmonicsPhaseA, kRegHarmonicsPhaseB,
                                              kRegHarmonicsPhaseC};
inline constexpr int kHarmonicCount = 39;

// Memory blocks (block requests).
inline constexpr std::int32_t kBlockEventConfiguration = 0x30000;
inline constexpr int kEventConfigurationOffsets[] = {0x1000, 0x1100, 0x111A, 0x114C, 0x117E};
inline constexpr std::int32_t kBlockEventLogFirst = 0x100000;  // + block number n = 0, 1, ...
inline constexpr int kEventLogOffset = 0x8000;
inline constexpr int kEventLogBlockWords = 32;

// An event block holds eight events of two words in its first 16 words: word 2e the duration,
// word 2e + 1 the kind and the voltage (the residual voltage of a dip, the maximum of an
// overvoltage). Bits 15 and 14 of the duration word mean nothing.
inline constexpr int kEventsPerBlock = 8;
inline constexpr int kEventWords = 2;
inline constexpr std::uint16_t kEventOvervoltageBit = 0x8000;
inline constexpr std::uint16_t kEventDipBit = 0x4000;
inline constexpr std::uint16_t kEventValueMask = 0x3FFF;
inline constexpr double kEventVoltsPerUnit = 0.04;
inline constexpr double kEventMillisecondsPerUnit = 10;
// Dips are as deep and overvoltages as high as the voltage is against this nominal one.
inline constexpr double kEventNominalVolts = 220;

}  // namespace tesmar
