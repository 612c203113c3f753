#pragma once

#include "tesmar/link/modbus_framing.h"

namespace tesmar {

// Address + PDU + CRC-16 (low byte first). The frame length follows from the PDU's function
// code and count bytes, read in the direction this side receives.
class RtuFraming final : public Framing {
public:
    explicit RtuFraming(PduDirection incoming) : incoming_(incoming) {}
    FramingKind Kind() const override { return FramingKind::Rtu; }
    std::vector<std::uint8_t> Encode(const ModbusFrame& frame) const override;
    std::optional<FrameEvent> Push(std::uint8_t byte) override;
    void Reset() override;

private:
    PduDirection incoming_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tesmar
