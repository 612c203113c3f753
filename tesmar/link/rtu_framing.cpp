#include "tesmar/link/rtu_framing.h"

namespace tesmar {
namespace {

constexpr std::size_t kAddressSize = 1;
constexpr std::size_t kCrcSize = 2;

}  // namespace

std::vector<std::uint8_t> RtuFraming::Encode(const ModbusFrame& frame) const {
    std::vector<std::uint8_t> out;
    out.reserve(kAddressSize + frame.pdu.size() + kCrcSize);
    out.push_back(frame.address);
    out.insert(out.end(), frame.pdu.begin(), frame.pdu.end());
    const std::uint16_t crc = ModbusCrc16(out);
    out.push_back(static_cast<std::uint8_t>(crc));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

std::optional<FrameEvent> RtuFraming::Push(std::uint8_t byte) {
    bytes_.push_back(byte);
    if (bytes_.size() <= kAddressSize) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> pdu(bytes_.data() + kAddressSize,
                                            bytes_.size() - kAddressSize);
    const std::size_t pduSize = PduBytesNeeded(incoming_, pdu);
    if (pduSize == 0 || pduSize > kMaxPduSize) {
        Reset();
        return FrameEvent{FrameStatus::Malformed, {}};
    }
    if (bytes_.size() < kAddressSize + pduSize + kCrcSize) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> body(bytes_.data(), kAddressSize + pduSize);
    const std::uint16_t crc =
        static_cast<std::uint16_t>(bytes_[body.size()] | bytes_[body.size() + 1] << 8);
    FrameEvent event{FrameStatus::Complete,
                     {bytes_.front(), {body.begin() + kAddressSize, body.end()}}};
    if (ModbusCrc16(body) != crc) {
        event.status = FrameStatus::ChecksumError;
    }
    Reset();
    return event;
}

void RtuFraming::Reset() {
    bytes_.clear();
}

}  // namespace tesmar
