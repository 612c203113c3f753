/*
 * Writes Modbus ASCII frames and picks them out of a byte stream that may arrive in pieces of any
 * size. Push feeds single bytes to PushByte, which keeps the unfinished frame in inFrame_ and hex_
 * between calls and gives an event only when a frame ends or breaks.
 */
#include "tesmar/link/ascii_framing.h"

namespace tesmar {
namespace {

constexpr char kStart = ':';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
// Address, the largest PDU and the LRC, two hex digits each.
constexpr std::size_t kMaxHexDigits = 2 * (1 + kMaxPduSize + 1);

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::vector<std::uint8_t> AsciiFraming::Encode(const ModbusFrame& frame) const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> raw{frame.address};
    raw.insert(raw.end(), frame.pdu.begin(), frame.pdu.end());
    // The LRC is computed over address and PDU before it is appended, so it does not cover itself.
    raw.push_back(ModbusLrc(raw));

    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(kStart)};
    for (const auto b : raw) {
        // High digit first: 0x3A goes out as '3' then 'A'.
        out.push_back(static_cast<std::uint8_t>(kDigits[b >> 4]));
        out.push_back(static_cast<std::uint8_t>(kDigits[b & 0x0F]));
    }
    out.push_back(static_cast<std::uint8_t>(kCarriageReturn));
    out.push_back(static_cast<std::uint8_t>(kLineFeed));
    return out;
}

std::vector<FrameEvent> AsciiFraming::Push(std::span<const std::uint8_t> bytes) {
    std::vector<FrameEvent> events;
    for (const auto b : bytes) {
        if (auto event = PushByte(b)) {
            events.push_back(std::move(*event));
        }
    }
    return events;
}

std::optional<FrameEvent> AsciiFraming::PushByte(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    // A frame cut short by a new ':' is dropped without an event.
    if (c == kStart) {
        inFrame_ = true;
        hex_.clear();
        return std::nullopt;
    }
    if (!inFrame_ || c == kCarriageReturn) {
        return std::nullopt;
    }
    if (c != kLineFeed) {
        // Leaving the frame here means the rest of a broken one is ignored until the next ':', so
        // it yields a single Malformed event.
        if (HexValue(c) < 0 || hex_.size() == kMaxHexDigits) {
            Reset();
            return FrameEvent{FrameStatus::Malformed, {}};
        }
        hex_.push_back(c);
        return std::nullopt;
    }

    std::vector<std::uint8_t> raw;
    const bool shapely = hex_.size() % 2 == 0 && hex_.size() >= 6;  // address, function, LRC
    for (std::size_t i = 0; shapely && i < hex_.size(); i += 2) {
        // The digits were checked on arrival, so HexValue cannot give -1 here; '3' and 'A' become
        // 3 * 16 + 10 = 58.
        raw.push_back(static_cast<std::uint8_t>(HexValue(hex_[i]) << 4 | HexValue(hex_[i + 1])));
    }
    Reset();
    if (!shapely) {
        return FrameEvent{FrameStatus::Malformed, {}};
    }
    const std::uint8_t lrc = raw.back();
    raw.pop_back();
    FrameEvent event{FrameStatus::Complete, {raw.front(), {raw.begin() + 1, raw.end()}}};
    if (ModbusLrc(raw) != lrc) {
        // The address and PDU stay in the event, so the client can judge whether the spoilt frame
        // was meant as its reply.
        event.status = FrameStatus::ChecksumError;
    }
    return event;
}

void AsciiFraming::Reset() {
    inFrame_ = false;
    hex_.clear();
}

}  // namespace tesmar
