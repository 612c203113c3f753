#pragma once

#include <optional>
#include <string>

#include "tesmar/link/modbus_framing.h"

namespace tesmar {

// ':' + address, PDU and LRC as hex digits + CR LF. A ':' always starts a new frame, bytes
// outside a frame are ignored, lowercase hex is accepted and a bare LF ends a frame.
class AsciiFraming final : public Framing {
public:
    FramingKind Kind() const override { return FramingKind::Ascii; }
    std::vector<std::uint8_t> Encode(const ModbusFrame& frame) const override;
    std::vector<FrameEvent> Push(std::span<const std::uint8_t> bytes) override;
    void Reset() override;

private:
    std::optional<FrameEvent> PushByte(std::uint8_t byte);

    bool inFrame_ = false;
    std::string hex_;
};

}  // namespace tesmar
