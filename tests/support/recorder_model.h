#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tesmar/link/link_error.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar::testing {

// Failures the model can be told to answer with.
inline LinkError Busy() {
    return MakeLinkError(LinkErrorCode::Exception, 6);
}
inline LinkError ExceptionReply(int code) {
    return MakeLinkError(LinkErrorCode::Exception, code);
}
inline LinkError Timeout() {
    return MakeLinkError(LinkErrorCode::Timeout);
}
inline LinkError WrongReply() {
    return MakeLinkError(LinkErrorCode::WrongReply);
}
// In a failure script: this call goes through.
inline LinkError Through() {
    return {};
}

// An in-memory recorder behind the server calls: holding and measurement registers, memory
// blocks, a password on registers 2-3, and scripted failures. Records every call so tests can
// check order and values.
class RecorderModel final : public ModbusServer {
public:
    // Kinds of call, as recorded and as failures are scripted.
    static constexpr const char* kRead = "read";  // register read, or register request code 16
    static constexpr const char* kWrite = "write";
    static constexpr const char* kMeasure = "measure";
    static constexpr const char* kIdentify = "identify";
    static constexpr const char* kBlockRead = "block-read";
    static constexpr const char* kBlockWrite = "block-write";

    struct Call {
        std::string kind;
        int reg = 0;                       // register, or the offset of a block request
        std::vector<std::int32_t> values;  // written values, or the values read
        int block = 0;
    };

    std::map<int, std::int32_t> registers;
    // Memory blocks, word by word: {block, offset} -> value.
    std::map<std::pair<int, int>, std::int32_t> blocks;
    std::uint32_t password = 0x04D2162E;  // digits 1234 5678
    Identification identification{kRecorderFamily, kRecorderModelVm714, 0, 0, 1, 0, 12345};
    // The next calls of a kind fail with these, in order (Through() lets one call through).
    std::map<std::string, std::deque<LinkError>> failures;
    // Every call of a kind fails with this.
    std::map<std::string, LinkError> failEvery;
    std::set<int> ignoredWrites;  // accepted but not stored
    std::vector<Call> calls;
    std::vector<std::string> openedWith;  // the settings of every port open request
    LinkError lastError;
    int trace = 0;
    bool portOpen = true;

    int OpenPort(const std::string& settings) override {
        openedWith.push_back(settings);
        if (!portOpen) {
            lastError = MakeLinkError(LinkErrorCode::PortNotOpen);
            return 0;
        }
        return 1;
    }
    LinkError LastError() const override { return lastError; }
    void SetTrace(int level) override { trace = level; }

    int ReadRegisters(int, int reg, int count, RegisterArray& values) override {
        return Failed(kRead) ? 0 : Read(kRead, reg, count, values);
    }

    int Identify(int, Identification& values) override {
        calls.push_back({kIdentify, 0, {}});
        if (Failed(kIdentify)) {
            return 0;
        }
        values = identification;
        return 1;
    }

    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override {
        if (code == kCodeReadRegisters) {
            return ReadRegisters(address, reg, count, values);
        }
        if (code == kCodeReadMeasurements) {
            return Failed(kMeasure) ? 0 : Read(kMeasure, reg, count, values);
        }
        if (Failed(kWrite)) {
            return 0;
        }
        std::vector<std::int32_t> written(values.Values().begin(), values.Values().begin() + count);
        calls.push_back({kWrite, reg, written});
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

    int BlockRequest(int, int code, int block, int offset, int count,
                     RegisterArray& values) override {
        const bool write = code == kCodeWriteBlock;
        const char* kind = write ? kBlockWrite : kBlockRead;
        if (Failed(kind)) {
            return 0;
        }
        std::vector<std::int32_t> moved;
        for (int i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            auto& word = blocks[{block, offset + i}];
            if (write) {
                word = values.Get(index);
            } else {
                values.Set(index, word);
            }
            moved.push_back(word);
        }
        calls.push_back({kind, offset, moved, block});
        return 1;
    }

    // The values written to one register, in order.
    std::vector<std::int32_t> WritesTo(int reg) const {
        std::vector<std::int32_t> out;
        for (const auto& c : calls) {
            if (c.kind == kWrite && c.reg == reg) {
                out.push_back(c.values.front());
            }
        }
        return out;
    }

private:
    // Takes the next scripted failure of the kind, if any, as the last error.
    bool Failed(const std::string& kind) {
        if (const auto every = failEvery.find(kind); every != failEvery.end()) {
            lastError = every->second;
            return true;
        }
        auto& script = failures[kind];
        if (script.empty()) {
            return false;
        }
        const LinkError next = script.front();
        script.pop_front();
        if (next.code == LinkErrorCode::None) {
            return false;
        }
        lastError = next;
        return true;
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
