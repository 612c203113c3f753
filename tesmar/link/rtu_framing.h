#pragma once

#include <optional>

#include "tesmar/link/modbus_framing.h"

namespace tesmar {

// Address + PDU + CRC-16 (low byte first). The frame length follows from the PDU's function
// code and count bytes, read in the direction this side receives. A stray byte on the line
// shifts the lengths after it, so the extractor resynchronises: a start that cannot be a frame,
// or whose CRC fails, loses only its first byte and the bytes after it are read again.
class RtuFraming final : public Framing {
public:
    explicit RtuFraming(PduDirection incoming) : incoming_(incoming) {}
    FramingKind Kind() const override { return FramingKind::Rtu; }
    std::vector<std::uint8_t> Encode(const ModbusFrame& frame) const override;
    std::vector<FrameEvent> Push(std::span<const std::uint8_t> bytes) override;
    void Reset() override;
    // A stray byte can also claim a length that runs past the awaited reply, so that no CRC
    // check ever fails; the reply is then recognised where it ends, by its address and function.
    void Await(std::uint8_t address, std::uint8_t function) override;

private:
    struct Awaited {
        std::uint8_t address;
        std::uint8_t function;
    };

    // Bytes of the frame starting at `start` of the buffer: 0 when none can start there, more
    // than the buffer holds while it is unfinished.
    std::size_t FrameSizeAt(std::size_t start) const;
    bool CrcMatches(std::size_t start, std::size_t size) const;
    ModbusFrame FrameAt(std::size_t start, std::size_t size) const;
    // Where the awaited reply that the newest byte completes starts, after a stray start.
    std::optional<std::size_t> AwaitedReplyStart() const;
    // Takes the frames the buffer starts with, dropping one byte of each broken start.
    void TakeFrames(std::vector<FrameEvent>& events);

    PduDirection incoming_;
    std::optional<Awaited> awaited_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tesmar
