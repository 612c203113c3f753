#pragma once

#include <cstdint>

namespace linkset {

// The block-write checksum: CRC-16/MODBUS in its two-table form, so the register holds the
// usual value with its bytes swapped (0x374B after "123456789").
std::uint16_t FeedBlockChecksum(std::uint16_t reg, std::uint8_t byte);

}  // namespace linkset
