#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tesmar/core/verification_record.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_session.h"
#include "tests/support/fake_seams.h"
#include "tests/support/procedure_driver.h"
#include "tests/support/recorder_model.h"

namespace tesmar::testing {

// What a recorder procedure runs against in a test: the in-memory recorder, the scripted
// operator, the fake clock and its driver, the record that holds the address and the login, and
// the session over them. A fixture derives from it; a table case makes one of its own.
struct RecorderBench {
    RecorderModel recorder;
    ScriptedPrompts prompts;
    FakeClock clock;
    ProcedureDriver driver{clock};
    VerificationRecord record;
    RecorderSession session{recorder, prompts, record};

    explicit RecorderBench(std::int32_t address = 5) { record.modbusAddress = address; }

    RecorderSession& Session() { return session; }
    // As after an earlier login: the recorder's password is known and no dialog comes.
    void LogIn() {
        record.loggedIn = true;
        record.password = recorder.password;
    }
    // The recorder's clock, seconds since 2000-01-01 00:00:00.
    void SetRecorderTime(std::uint32_t seconds) {
        recorder.registers[kRegClock] = static_cast<std::int32_t>(seconds >> 16);
        recorder.registers[kRegClock + 1] = static_cast<std::int32_t>(seconds & 0xFFFF);
    }
    // The kind and register of each call made, in order, e.g. "read 518", "write 2".
    std::vector<std::string> CallTrail(bool withPasswordWrites = true) const {
        std::vector<std::string> trail;
        for (const auto& c : recorder.calls) {
            if (withPasswordWrites || c.reg != kRegPassword) {
                trail.push_back(c.kind + " " + std::to_string(c.reg));
            }
        }
        return trail;
    }
};

}  // namespace tesmar::testing
