#pragma once

#include <cmath>
#include <cstdint>

#include "tesmar/measure/signal_programme.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tests/support/recorder_model.h"

namespace tesmar::testing {

// Where the recorder model serves a measured value.
inline int MainBlockRegister(int word) {
    return kRegMainBlock + word;
}
inline int HarmonicRegister(int phase, int order) {
    return kRegHarmonicsPhases[phase] + order - kFirstHarmonicOrder;
}

inline std::int32_t Hundredths(double value) {
    return static_cast<std::int32_t>(std::lround(value * kMeasuredValueScale));
}

// The recorder measures exactly what the programme sets for voltage signal `s` (to the
// hundredths its registers carry): frequency, unbalance factors, voltages and harmonics.
inline void ServeNominalReadings(RecorderModel& recorder, int s) {
    const VoltageSignal& nominal = kVoltageSignals[s];
    recorder.registers[MainBlockRegister(kMainWordFrequency)] = Hundredths(nominal.frequency);
    recorder.registers[MainBlockRegister(kMainWordK0u)] = Hundredths(nominal.k0u);
    recorder.registers[MainBlockRegister(kMainWordK2u)] = Hundredths(nominal.k2u);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        recorder.registers[MainBlockRegister(kMainWordVoltageA + phase)] =
            Hundredths(nominal.voltage[phase]);
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            recorder.registers[HarmonicRegister(phase, order)] =
                Hundredths(NominalHarmonicFactor(s, order));
        }
    }
}

}  // namespace tesmar::testing
