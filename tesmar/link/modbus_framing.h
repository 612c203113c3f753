#pragma once

// Framing of PDUs on a serial line. Both framings find the end of a frame from its content
// (ASCII by its line end, RTU by the length its PDU announces), never by timing, so adapters
// with latency and pseudo-terminals work. Extractors take bytes one at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tesmar/link/modbus_pdu.h"

namespace tesmar {

enum class FramingKind { Ascii, Rtu };

struct ModbusFrame {
    std::uint8_t address = 0;
    std::vector<std::uint8_t> pdu;
    friend bool operator==(const ModbusFrame&, const ModbusFrame&) = default;
};

enum class FrameStatus {
    Complete,
    ChecksumError,  // a whole frame whose LRC/CRC does not match; its content is not to be trusted
    Malformed,      // bytes that cannot be a frame (bad hex, too long, unknown function in RTU)
};

struct FrameEvent {
    FrameStatus status = FrameStatus::Malformed;
    ModbusFrame frame;
};

class Framing {
public:
    virtual ~Framing() = default;
    virtual FramingKind Kind() const = 0;
    virtual std::vector<std::uint8_t> Encode(const ModbusFrame& frame) const = 0;
    // Feeds one received byte; answers when it ends a frame or shows the bytes are no frame.
    virtual std::optional<FrameEvent> Push(std::uint8_t byte) = 0;
    // Forgets a partly received frame.
    virtual void Reset() = 0;
};

// `incoming` is what this side receives: a client reads replies, a server reads requests.
std::unique_ptr<Framing> MakeFraming(FramingKind kind, PduDirection incoming);

// The Modbus checksums: LRC over address and PDU (ASCII), CRC-16 with polynomial 0xA001 (RTU).
std::uint8_t ModbusLrc(std::span<const std::uint8_t> bytes);
std::uint16_t ModbusCrc16(std::span<const std::uint8_t> bytes);

}  // namespace tesmar
