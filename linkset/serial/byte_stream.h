#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace linkset {

// Where received bytes go, one at a time and in arrival order.
class ByteListener {
public:
    virtual ~ByteListener() = default;
    virtual void OnByteReceived(std::uint8_t byte) = 0;
};

// Where bytes are sent. Returns the number written; a short count is the only sign of failure.
class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace linkset
