/*
 * Answers the calls of a ModbusServer from memory, returning 1 for success and 0 for failure, with
 * the reason kept for LastErrorText. Register requests are routed by function code to a read, a
 * measurement or a write, and all three work on one map of registers. Tests set the public fields
 * beforehand to choose values and failures, then look at the call log. A scripted failure of a
 * read or write leaves no entry there.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tesmar/link/modbus_server.h"
#include "tesmar/link/recorder_registers.h"
#include "tesmar/link/server_calls.h"

namespace tesmar::testing {

// An in-memory recorder behind the server calls: holding registers, a password on registers
// 2-3, and scripted failures. Records every call so tests can check order and values.
class RecorderModel final : public ModbusServer {
public:
    struct Call {
        std::string kind;  // "read", "write", "measure", "identify", "block-read", "block-write"
        int reg = 0;
        std::vector<std::int32_t> values;  // written values, or the values read
    };

    // A register with no entry reads as 0, and reading does not create one.
    std::map<int, std::int32_t> registers;
    // Compared in halves: 0x04D2 is 1234 for the first register and 0x162E is 5678 for the second.
    std::uint32_t password = 0x04D2162E;  // digits 1234 5678
    Identification identification{kRecorderFamily, kRecorderModelVm714, 0, 0, 1, 0, 12345};
    // Reads of holding registers fail with these texts first; an empty text lets one through.
    std::deque<std::string> readFailures;
    std::string failEveryReadWith;  // when set, every read fails with it
    std::deque<std::string> writeFailures;
    // Such a write still succeeds and is logged, so a test can see the old value come back on the
    // next read.
    std::set<int> ignoredWrites;  // accepted but not stored
    std::vector<Call> calls;
    std::string identifyFailure;          // when set, identification fails with it
    std::vector<std::string> openedWith;  // the settings of every port open request
    std::string lastError;
    int trace = 0;
    bool portOpen = true;

    int OpenPort(const std::string& settings) override {
        openedWith.push_back(settings);
        return portOpen ? 1 : Fail("Порт не открыт");
    }
    std::string LastErrorText() const override { return lastError; }
    void SetTrace(int level) override { trace = level; }

    int ReadRegisters(int, int reg, int count, RegisterArray& values) override {
        // Tested before the queue, so scripted failures are not used up while this text is set.
        if (!failEveryReadWith.empty()) {
            return Fail(failEveryReadWith);
        }
        if (!readFailures.empty()) {
            const std::string failure = readFailures.front();
            readFailures.pop_front();
            if (!failure.empty()) {
                return Fail(failure);
            }
        }
        return Read("read", reg, count, values);
    }

    int Identify(int, Identification& values) override {
        // Logged before the failure check, so a failed identification shows up in calls too.
        calls.push_back({"identify", 0, {}});
        if (!identifyFailure.empty()) {
            return Fail(identifyFailure);
        }
        values = identification;
        return 1;
    }

    // Any code that is neither of the two reads is handled as a write. For a write, values is both
    // input and output, as a rejected password is answered in it.
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override {
        if (code == kCodeReadRegisters) {
            return ReadRegisters(address, reg, count, values);
        }
        if (code == kCodeReadMeasurements) {
            return Read("measure", reg, count, values);
        }
        if (!writeFailures.empty()) {
            const std::string failure = writeFailures.front();
            writeFailures.pop_front();
            if (!failure.empty()) {
                return Fail(failure);
            }
        }
        // Copied before the password check may overwrite values, so the log keeps what was sent.
        // The array must hold at least count elements.
        std::vector<std::int32_t> written(values.Values().begin(), values.Values().begin() + count);
        calls.push_back({"write", reg, written});
        // A rejected password still returns 1; the caller learns of it from the rejection word in
        // both elements. A password written this way is not stored in registers.
        if (reg == kRegPassword && count == 2) {
            const bool right = static_cast<std::uint32_t>(written[0]) == password >> 16 &&
                               static_cast<std::uint32_t>(written[1]) == (password & 0xFFFF);
            if (!right) {
                values.Set(0, kPasswordRejectedWord);
                values.Set(1, kPasswordRejectedWord);
            }
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            if (!ignoredWrites.contains(reg + i)) {
                registers[reg + i] = written[static_cast<std::size_t>(i)];
            }
        }
        return 1;
    }

    int BlockRequest(int, int code, int, int offset, int count, RegisterArray& values) override {
        // For a block read too, the log gets the values passed in, and the array is left as it
        // was.
        calls.push_back({code == kCodeWriteBlock ? "block-write" : "block-read",
                         offset,
                         {values.Values().begin(), values.Values().begin() + count}});
        return 1;
    }

    // The values written to one register, in order.
    std::vector<std::int32_t> WritesTo(int reg) const {
        std::vector<std::int32_t> out;
        for (const auto& c : calls) {
            if (c.kind == "write" && c.reg == reg) {
                out.push_back(c.values.front());
            }
        }
        return out;
    }

private:
    int Fail(const std::string& text) {
        lastError = text;
        return 0;
    }
    int Read(const char* kind, int reg, int count, RegisterArray& values) {
        std::vector<std::int32_t> read;
        for (int i = 0; i < count; ++i) {
            const auto it = registers.find(reg + i);
            read.push_back(it == registers.end() ? 0 : it->second);
            values.Set(static_cast<std::size_t>(i), read.back());
        }
        calls.push_back({kind, reg, read});
        return 1;
    }
};

}  // namespace tesmar::testing
