#pragma once

// What the bench's positions are compared with: the single run of each position's recorder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/recorder/measurement_run.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tests/support/measured_readings.h"
#include "tests/support/procedure_driver.h"

namespace tesmar::testing {

inline constexpr LocalTime kProtocolTime{2026, 12, 18, 10, 30, 0};
inline constexpr std::uint32_t kRightPassword = 0x04D2162E;

// A position's recorder: its own serial number, and readings a little apart from the other
// positions' (`shift` hundredths on the frequency and on phase B's 3rd harmonic), so a mix-up
// between positions shows in their records.
struct Unit {
    int serial;
    int shift;
};

inline Unit UnitOf(int position) {
    return {40000 + position, position};
}

inline void MakeRecorder(RecorderModel& model, const Unit& unit) {
    model.identification[kIdentSerialNumberIndex] = unit.serial;
    model.registers[kRegSerialNumber] = unit.serial >> 16;
    model.registers[kRegSerialNumber + 1] = unit.serial & 0xFFFF;
    model.password = kRightPassword;
}

inline void Serve(RecorderModel& model, const Unit& unit, int signal) {
    ServeNominalReadings(model, signal);
    model.registers[MainBlockRegister(kMainWordFrequency)] += unit.shift;
    model.registers[HarmonicRegister(1, 3)] += 2 * unit.shift;
}

inline const MeasurementScheme& SchemeOf(int signal) {
    return signal < ItemCountOn(SignalPage::Triangle) ? kTriangleMeasurement : kStarMeasurement;
}

// What a single run of the recorder writes: the wizard of one recorder over the same model.
struct Single {
    RecorderModel model;
    ScriptedPrompts prompts;
    VerificationRecord record;
    SignalStateTable states;
    FakeClock clock;
    RecorderSession session{model, prompts, record};
    Unit unit;

    Single(const Unit& u, const std::string& address) : unit(u) {
        MakeRecorder(model, unit);
        prompts.passwords.push_back(kRightPassword);
        RecorderConnection connect({"115200", "COM1", address}, {session, record, states});
        EXPECT_TRUE(RunAtOnce(connect));
    }
    // A run of the signal; a failure is given up at its first message, as a bench of several
    // does, or answered as told.
    void Measure(int signal, Answer onFailure = Answer::Cancel) {
        Serve(model, unit, signal);
        prompts.answers.assign(1, onFailure);
        MeasurementRun run(session, clock, record, SchemeOf(signal), signal);
        const bool succeeded = ProcedureDriver{clock}.Run(run).Succeeded();
        states.SetShown(SchemeOf(signal).page);
        states.SetState(signal, succeeded ? run.Outcome() : SignalState::NotTested);
    }
};

inline std::string Protocol(const VerificationRecord& record, const SignalStateTable& states) {
    const StepResults steps;
    return ProtocolDocument({record, steps, states}, ProtocolForm::Final, kProtocolTime);
}
inline std::string RecordText(const VerificationRecord& record, const SignalStateTable& states) {
    return RecordFileText(record, StepResults{}, states, kProtocolTime);
}

inline std::vector<std::string> Trail(const RecorderModel& model) {
    std::vector<std::string> trail;
    for (const auto& c : model.calls) {
        std::string line = c.kind + " " + std::to_string(c.reg);
        for (const std::int32_t v : c.values) {
            line += " " + std::to_string(v);
        }
        trail.push_back(line);
    }
    return trail;
}

}  // namespace tesmar::testing
