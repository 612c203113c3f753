#pragma once

// Framing of PDUs on a serial line. Both framings find the end of a frame from its content
// (ASCII by its line end, RTU by the length its PDU announces), never by timing, so adapters
// with latency and pseudo-terminals work. Noise on the line costs at most the frame it hits:
// the extractors find the next frame after it.

#include <cstdint>
#include <memory>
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
    // Feeds received bytes; answers, in order, the frames they end and the bytes they show to
    // be no frame.
    virtual std::vector<FrameEvent> Push(std::span<const std::uint8_t> bytes) = 0;
    // Forgets a partly received frame and what was awaited.
    virtual void Reset() = 0;
    // Tells which reply comes next, so that noise before it cannot hide it.
    virtual void Await(std::uint8_t /*address*/, std::uint8_t /*function*/) {}
};

// `incoming` is what this side receives: a client reads replies, a server reads requests.
std::unique_ptr<Framing> MakeFraming(FramingKind kind, PduDirection incoming);

// The Modbus checksums: LRC over address and PDU (ASCII), CRC-16 with polynomial 0xA001 (RTU).
std::uint8_t ModbusLrc(std::span<const std::uint8_t> bytes);
std::uint16_t ModbusCrc16(std::span<const std::uint8_t> bytes);

}  // namespace tesmar
