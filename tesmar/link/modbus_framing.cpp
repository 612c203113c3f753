/*
 * Builds the framing object for a serial line and computes the checksums that guard its frames.
 */
#include "tesmar/link/modbus_framing.h"

#include "tesmar/link/ascii_framing.h"
#include "tesmar/link/rtu_framing.h"

namespace tesmar {

std::unique_ptr<Framing> MakeFraming(FramingKind kind, PduDirection incoming) {
    if (kind == FramingKind::Ascii) {
        return std::make_unique<AsciiFraming>();
    }
    // Only RTU needs the direction: it ends frames by PDU length, which differs between requests
    // and replies.
    return std::make_unique<RtuFraming>(incoming);
}

std::uint8_t ModbusLrc(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const auto b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    // Negating makes sum plus LRC zero modulo 256: bytes 01 03 give FC.
    return static_cast<std::uint8_t>(-sum);
}

std::uint16_t ModbusCrc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const auto b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

}  // namespace tesmar
