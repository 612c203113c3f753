#pragma once

#include <string>

#include "tesmar/link/modbus_framing.h"

namespace tesmar {

// ':' + address, PDU and LRC as hex digits + CR LF. A ':' always starts a new frame, bytes
// outside a frame are ignored, lowercase hex is accepted and a bare LF ends a frame.
class AsciiFraming final : public Framing {
public:
    FramingKind Kind() const override { return FramingKind::Ascii; }
    std::vector<std::uint8_t> Encode(const ModbusFrame& frame) const override;
    std::optional<FrameEvent> Push(std::uint8_t byte) override;
    void Reset() override;

private:
    bool inFrame_ = false;
    std::string hex_;
};

}  // namespace tesmar
