/*
 * Builds outgoing RTU frames and cuts the incoming byte stream back into frames. Received bytes
 * gather in one buffer that survives between Push calls, so a frame may arrive in pieces. After
 * each byte, Push first looks for an awaited reply hidden behind a stray start, then lets
 * TakeFrames consume what the front of the buffer yields. Await supplies the address and function
 * for that first search, and Reset drops both the buffer and the expectation.
 */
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

std::vector<FrameEvent> RtuFraming::Push(std::span<const std::uint8_t> bytes) {
    std::vector<FrameEvent> events;
    // One byte at a time, because AwaitedReplyStart recognises a reply by its ending exactly at
    // the newest byte.
    for (const auto b : bytes) {
        bytes_.push_back(b);
        if (const auto start = AwaitedReplyStart()) {
            // The stray bytes before the reply are reported as one Malformed event, however many
            // there are. The reply ends the buffer, so clearing it loses nothing that follows.
            events.push_back({FrameStatus::Malformed, {}});
            events.push_back({FrameStatus::Complete, FrameAt(*start, bytes_.size() - *start)});
            bytes_.clear();
            continue;
        }
        TakeFrames(events);
    }
    return events;
}

void RtuFraming::Reset() {
    bytes_.clear();
    awaited_.reset();
}

void RtuFraming::Await(std::uint8_t address, std::uint8_t function) {
    awaited_ = Awaited{address, function};
}

std::size_t RtuFraming::FrameSizeAt(std::size_t start) const {
    const std::size_t pduStart = start + kAddressSize;
    if (pduStart >= bytes_.size()) {
        // The function code has not arrived yet, so answer one byte more than is held, which
        // callers read as unfinished. With one byte buffered and start 0 this gives 2.
        return bytes_.size() - start + 1;
    }
    const std::size_t pduSize =
        PduBytesNeeded(incoming_, std::span(bytes_.data() + pduStart, bytes_.size() - pduStart));
    if (pduSize == 0 || pduSize > kMaxPduSize) {
        return 0;
    }
    return kAddressSize + pduSize + kCrcSize;
}

bool RtuFraming::CrcMatches(std::size_t start, std::size_t size) const {
    // The caller must already know that the whole frame is in the buffer; a size beyond it would
    // index past the end.
    const std::size_t crcAt = start + size - kCrcSize;
    // Low byte first, as Encode sends it: 0x34 then 0x12 reads as 0x1234.
    const auto crc = static_cast<std::uint16_t>(bytes_[crcAt] | bytes_[crcAt + 1] << 8);
    return ModbusCrc16(std::span(bytes_.data() + start, size - kCrcSize)) == crc;
}

ModbusFrame RtuFraming::FrameAt(std::size_t start, std::size_t size) const {
    const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(start);
    return {*first, {first + kAddressSize, first + static_cast<std::ptrdiff_t>(size - kCrcSize)}};
}

std::optional<std::size_t> RtuFraming::AwaitedReplyStart() const {
    if (!awaited_) {
        return std::nullopt;
    }
    // A start at 0 is the ordinary case, which TakeFrames handles.
    for (std::size_t start = 1; start + kAddressSize < bytes_.size(); ++start) {
        // An exception reply carries the request's function with the exception flag set, so the
        // flag is masked off before comparing.
        const auto function =
            static_cast<std::uint8_t>(bytes_[start + kAddressSize] & ~kExceptionFlag);
        if (bytes_[start] != awaited_->address || function != awaited_->function) {
            continue;
        }
        const std::size_t size = FrameSizeAt(start);
        // With one stray byte before an 8-byte reply, the match comes at 9 buffered bytes: 1 + 8
        // == 9.
        if (size != 0 && start + size == bytes_.size() && CrcMatches(start, size)) {
            return start;
        }
    }
    return std::nullopt;
}

void RtuFraming::TakeFrames(std::vector<FrameEvent>& events) {
    while (!bytes_.empty()) {
        const std::size_t size = FrameSizeAt(0);
        // Wait for more bytes; CrcMatches below needs the complete frame.
        if (size > bytes_.size()) {
            return;
        }
        if (size != 0 && CrcMatches(0, size)) {
            events.push_back({FrameStatus::Complete, FrameAt(0, size)});
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size));
            continue;
        }
        events.push_back(size == 0 ? FrameEvent{FrameStatus::Malformed, {}}
                                   : FrameEvent{FrameStatus::ChecksumError, FrameAt(0, size)});
        // Each pass removes at least one byte or returns, so the loop ends. A failed CRC may come
        // from a wrong start, so a real frame could begin inside the rejected bytes.
        bytes_.erase(bytes_.begin());
    }
}

}  // namespace tesmar
