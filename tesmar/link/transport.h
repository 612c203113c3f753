#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tesmar {

struct ReadResult {
    enum class Status { Data, Timeout, Interrupted, Failed };
    Status status = Status::Timeout;
    std::size_t count = 0;  // bytes read, with Data
    int error = 0;          // errno, with Failed
};

// A byte stream to one peer. The Modbus client talks through it so tests can stand in a fake.
class Transport {
public:
    virtual ~Transport() = default;
    // Writes every byte; returns 0 or the errno that stopped it.
    virtual int Write(std::span<const std::uint8_t> bytes) = 0;
    // Waits at most `timeout` for at least one byte.
    virtual ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
    // Drops bytes received but not yet read (late answers to an earlier request).
    virtual void DiscardInput() = 0;
};

}  // namespace tesmar
