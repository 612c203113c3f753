/*
 * Translates typed requests and replies to and from their wire bytes, function code first and
 * numbers big-endian. The encoders visit the variant and append its fields to a Writer without
 * checking limits, so callers must keep counts within the header's maxima. The decoders check
 * lengths and counts before they take fields from a Reader, and report bad input through a status.
 * PduBytesNeeded works on a PDU that is still arriving, so its lengths must agree with the layouts
 * encoded and decoded here.
 */
#include "tesmar/link/modbus_pdu.h"

#include <type_traits>

namespace tesmar {
namespace {

// Fixed parts of the PDUs, function code included.
constexpr std::size_t kReadRequestSize = 5;
// Function, four 16-bit fields and a byte count: 1 + 4 * 2 + 1.
constexpr std::size_t kReadWriteHeaderSize = 10;
// Function, 32-bit block, 16-bit offset and count byte: 1 + 4 + 2 + 1. Also the whole size of a
// block read request and of a block write reply.
constexpr std::size_t kBlockHeaderSize = 8;
constexpr std::size_t kByteCountHeaderSize = 2;
constexpr std::size_t kExceptionSize = 2;

// Builds one PDU front to back; the constructor takes the function code, so no PDU can lack it.
class Writer {
public:
    explicit Writer(std::uint8_t function) { bytes_.push_back(function); }
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) {
        // High byte first: 0x1234 goes out as 12 34. U32 follows the same order with its halves.
        U8(static_cast<std::uint8_t>(v >> 8));
        U8(static_cast<std::uint8_t>(v));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v >> 16));
        U16(static_cast<std::uint16_t>(v));
    }
    void Words(const std::vector<std::uint16_t>& words) {
        for (const auto w : words) {
            U16(w);
        }
    }
    // Moves the buffer out, so this must be the last call on a Writer.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads after the function code; every read is bounds-checked so a short PDU cannot overrun.
class Reader {
public:
    // Needs at least the function code: with an empty PDU the subtractions in Has and Left would
    // wrap to a huge number. Both decoders reject empty input first.
    explicit Reader(std::span<const std::uint8_t> pdu) : pdu_(pdu), pos_(1) {}
    bool Has(std::size_t n) const { return pdu_.size() - pos_ >= n; }
    bool AtEnd() const { return pos_ == pdu_.size(); }
    std::size_t Left() const { return pdu_.size() - pos_; }
    // Does not test the bounds itself; the decoders compare lengths before they read.
    std::uint8_t U8() { return pdu_[pos_++]; }
    std::uint16_t U16() {
        // Read in a statement of its own because C++ does not fix the order in which the operands
        // of | are evaluated. U32 does the same with its high half.
        const auto hi = U8();
        return static_cast<std::uint16_t>(hi << 8 | U8());
    }
    std::uint32_t U32() {
        const std::uint32_t hi = U16();
        return hi << 16 | U16();
    }
    std::vector<std::uint16_t> Words(std::size_t count) {
        std::vector<std::uint16_t> words(count);
        for (auto& w : words) {
            w = U16();
        }
        return words;
    }

private:
    std::span<const std::uint8_t> pdu_;
    std::size_t pos_;
};

// Callers name the variant as T, so a concrete struct converts to it in the argument.
template <typename T>
Decoded<T> Ok(T value) {
    return {DecodeStatus::Ok, std::move(value)};
}

// The value is a default-constructed placeholder, so look at the status before using it.
template <typename T>
Decoded<T> Fail(DecodeStatus status) {
    return {status, T{}};
}

bool InRange(std::size_t value, std::size_t low, std::size_t high) {
    return value >= low && value <= high;
}

// Byte count followed by that many bytes of big-endian words, and nothing after.
bool ReadWordBlock(Reader& in, std::size_t maxWords, std::vector<std::uint16_t>& words) {
    if (!in.Has(1)) {
        return false;
    }
    const std::size_t bytes = in.U8();
    // Rejects odd, zero and oversized counts, and both missing and surplus bytes: a count of 4
    // passes only with exactly 4 bytes left, and gives 2 words. On failure the output vector stays
    // untouched.
    if (bytes % 2 != 0 || !InRange(bytes / 2, 1, maxWords) || in.Left() != bytes) {
        return false;
    }
    words = in.Words(bytes / 2);
    return true;
}

}  // namespace

std::uint8_t FunctionOf(const ModbusRequest& request) {
    return std::visit(
        [](const auto& r) -> std::uint8_t {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ReadRegistersRequest>) {
                return r.function;
            } else if constexpr (std::is_same_v<T, ReadWriteRegistersRequest>) {
                return kFunctionReadWriteRegisters;
            } else if constexpr (std::is_same_v<T, ReportServerIdRequest>) {
                return kFunctionReportServerId;
            } else if constexpr (std::is_same_v<T, WriteBlockRequest>) {
                return kFunctionWriteBlock;
            } else {
                // Takes whatever type is left, here ReadBlockRequest. A new alternative needs its
                // own branch above, or it would travel under this code.
                return kFunctionReadBlock;
            }
        },
        request);
}

std::uint8_t FunctionOf(const ModbusReply& reply) {
    return std::visit(
        [](const auto& r) -> std::uint8_t {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, RegistersReply>) {
                return r.function;
            } else if constexpr (std::is_same_v<T, ServerIdReply>) {
                return kFunctionReportServerId;
            } else if constexpr (std::is_same_v<T, WriteBlockReply>) {
                return kFunctionWriteBlock;
            } else if constexpr (std::is_same_v<T, ReadBlockReply>) {
                return kFunctionReadBlock;
            } else {
                // The struct keeps the plain code and the flag is added here: 0x03 travels as
                // 0x83.
                return static_cast<std::uint8_t>(r.function | kExceptionFlag);
            }
        },
        reply);
}

std::vector<std::uint8_t> EncodeRequest(const ModbusRequest& request) {
    // The function code is already written here, so ReportServerIdRequest needs no branch below:
    // its PDU is that single byte.
    Writer out(FunctionOf(request));
    std::visit(
        [&out](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, ReadRegistersRequest>) {
                out.U16(r.start);
                out.U16(r.count);
            } else if constexpr (std::is_same_v<T, ReadWriteRegistersRequest>) {
                out.U16(r.readStart);
                out.U16(r.readCount);
                out.U16(r.writeStart);
                out.U16(static_cast<std::uint16_t>(r.values.size()));
                // The limit of 121 words gives 242, which fits the byte; 128 words would wrap to
                // 0.
                out.U8(static_cast<std::uint8_t>(2 * r.values.size()));
                out.Words(r.values);
            } else if constexpr (std::is_same_v<T, WriteBlockRequest>) {
                out.U32(r.block);
                out.U16(r.offset);
                // This byte counts words, not bytes, unlike the one in the read/write request.
                out.U8(static_cast<std::uint8_t>(r.values.size()));
                out.Words(r.values);
            } else if constexpr (std::is_same_v<T, ReadBlockRequest>) {
                out.U32(r.block);
                out.U16(r.offset);
                out.U8(r.count);
            }
        },
        request);
    return out.Take();
}

Decoded<ModbusRequest> DecodeRequest(std::span<const std::uint8_t> pdu) {
    using Result = ModbusRequest;
    if (pdu.empty()) {
        return Fail<Result>(DecodeStatus::Malformed);
    }
    Reader in(pdu);
    // Leaving the switch by break means a known function with a bad length or count, reported as
    // malformed at the end.
    switch (pdu[0]) {
        case kFunctionReadHoldingRegisters:
        case kFunctionReadInputRegisters: {
            if (pdu.size() != kReadRequestSize) {
                break;
            }
            // Braced initializers are evaluated left to right, so the start is read before the
            // count. Parentheses would not promise that order.
            ReadRegistersRequest r{pdu[0], in.U16(), in.U16()};
            if (!InRange(r.count, 1, kMaxReadRegisters)) {
                break;
            }
            return Ok<Result>(r);
        }
        case kFunctionReadWriteRegisters: {
            // Must come before the header fields are read; the bytes after the header are checked
            // once their count is known.
            if (pdu.size() < kReadWriteHeaderSize) {
                break;
            }
            ReadWriteRegistersRequest r;
            r.readStart = in.U16();
            r.readCount = in.U16();
            r.writeStart = in.U16();
            const std::size_t writeCount = in.U16();
            const std::size_t bytes = in.U8();
            // The word count, the byte count and the bytes present must all agree: 2 words need a
            // byte count of 4 and 4 bytes left.
            if (!InRange(r.readCount, 1, kMaxReadRegisters) ||
                !InRange(writeCount, 1, kMaxReadWriteRegisters) || bytes != 2 * writeCount ||
                in.Left() != bytes) {
                break;
            }
            r.values = in.Words(writeCount);
            return Ok<Result>(std::move(r));
        }
        case kFunctionReportServerId:
            if (pdu.size() != 1) {
                break;
            }
            return Ok<Result>(ReportServerIdRequest{});
        case kFunctionWriteBlock: {
            if (pdu.size() < kBlockHeaderSize) {
                break;
            }
            WriteBlockRequest r;
            r.block = in.U32();
            r.offset = in.U16();
            const std::size_t count = in.U8();
            // The count is in words, so 3 needs exactly 6 more bytes.
            if (!InRange(count, 1, kMaxBlockWrite) || in.Left() != 2 * count) {
                break;
            }
            r.values = in.Words(count);
            return Ok<Result>(std::move(r));
        }
        case kFunctionReadBlock: {
            if (pdu.size() != kBlockHeaderSize) {
                break;
            }
            ReadBlockRequest r{in.U32(), in.U16(), in.U8()};
            if (!InRange(r.count, 1, kMaxBlockRead)) {
                break;
            }
            return Ok<Result>(r);
        }
        default:
            // Kept apart from malformed because a server answers the two with different
            // exceptions.
            return Fail<Result>(DecodeStatus::UnknownFunction);
    }
    return Fail<Result>(DecodeStatus::Malformed);
}

std::vector<std::uint8_t> EncodeReply(const ModbusReply& reply) {
    // FunctionOf adds the exception flag where it applies, so the last branch below has only the
    // code left to write.
    Writer out(FunctionOf(reply));
    std::visit(
        [&out](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, RegistersReply> || std::is_same_v<T, ReadBlockReply>) {
                out.U8(static_cast<std::uint8_t>(2 * r.values.size()));
                out.Words(r.values);
            } else if constexpr (std::is_same_v<T, ServerIdReply>) {
                out.U8(kServerIdByteCount);
                out.U8(r.value1);
                out.U8(r.runIndicator);
                for (const auto v : r.values) {
                    out.U32(v);
                }
            } else if constexpr (std::is_same_v<T, WriteBlockReply>) {
                out.U32(r.block);
                out.U16(r.offset);
                out.U8(r.count);
            } else {
                out.U8(r.code);
            }
        },
        reply);
    return out.Take();
}

Decoded<ModbusReply> DecodeReply(std::span<const std::uint8_t> pdu) {
    using Result = ModbusReply;
    if (pdu.empty()) {
        return Fail<Result>(DecodeStatus::Malformed);
    }
    Reader in(pdu);
    const std::uint8_t function = pdu[0];
    // Tested before the switch because flagged codes match none of its cases. The flag is accepted
    // on any function, even one unknown here.
    if (function & kExceptionFlag) {
        if (pdu.size() != kExceptionSize) {
            return Fail<Result>(DecodeStatus::Malformed);
        }
        // Strips the flag again: 0x83 gives function 0x03, the code the request carried.
        return Ok<Result>(
            ExceptionReply{static_cast<std::uint8_t>(function & ~kExceptionFlag), in.U8()});
    }
    switch (function) {
        case kFunctionReadHoldingRegisters:
        case kFunctionReadInputRegisters:
        case kFunctionReadWriteRegisters: {
            // Three functions share this shape, so the reply keeps the code it arrived with.
            RegistersReply r{function, {}};
            if (!ReadWordBlock(in, kMaxReadRegisters, r.values)) {
                break;
            }
            return Ok<Result>(std::move(r));
        }
        case kFunctionReportServerId: {
            // The size test comes first and short-circuits, so the count byte is read only from a
            // PDU of the full 28 bytes.
            if (pdu.size() != kByteCountHeaderSize + kServerIdByteCount ||
                in.U8() != kServerIdByteCount) {
                break;
            }
            ServerIdReply r;
            r.value1 = in.U8();
            r.runIndicator = in.U8();
            for (auto& v : r.values) {
                v = in.U32();
            }
            return Ok<Result>(r);
        }
        case kFunctionWriteBlock: {
            if (pdu.size() != kBlockHeaderSize) {
                break;
            }
            return Ok<Result>(WriteBlockReply{in.U32(), in.U16(), in.U8()});
        }
        case kFunctionReadBlock: {
            ReadBlockReply r;
            if (!ReadWordBlock(in, kMaxBlockRead, r.values)) {
                break;
            }
            return Ok<Result>(std::move(r));
        }
        default:
            return Fail<Result>(DecodeStatus::UnknownFunction);
    }
    return Fail<Result>(DecodeStatus::Malformed);
}

// Judges length only; counts out of range are left to the decoders.
std::size_t PduBytesNeeded(PduDirection direction, std::span<const std::uint8_t> head) {
    if (head.empty()) {
        return 1;
    }
    const std::uint8_t function = head[0];
    // Length decided by a count byte at `at`, holding bytes (scale 1) or words (scale 2).
    const auto counted = [&head](std::size_t at, std::size_t scale) {
        // Until the count byte has arrived, asks for just enough to include it. With a block write
        // request the count sits at index 7: a shorter head gets 8, and a count of 3 then gives 8
        // + 2 * 3 = 14.
        return head.size() <= at ? at + 1 : at + 1 + scale * head[at];
    };
    // The same function has different lengths each way: a 0x03 request is always 5 bytes, while
    // its reply grows with the registers.
    if (direction == PduDirection::Request) {
        switch (function) {
            case kFunctionReadHoldingRegisters:
            case kFunctionReadInputRegisters:
                return kReadRequestSize;
            case kFunctionReportServerId:
                return 1;
            case kFunctionReadWriteRegisters:
                return counted(kReadWriteHeaderSize - 1, 1);
            case kFunctionWriteBlock:
                return counted(kBlockHeaderSize - 1, 2);
            case kFunctionReadBlock:
                return kBlockHeaderSize;
            default:
                // Exception codes end up here too, since only replies may carry the flag.
                return 0;
        }
    }
    if (function & kExceptionFlag) {
        return kExceptionSize;
    }
    switch (function) {
        case kFunctionReadHoldingRegisters:
        case kFunctionReadInputRegisters:
        case kFunctionReadWriteRegisters:
        case kFunctionReportServerId:
        case kFunctionReadBlock:
            // All these replies count bytes at index 1, block reads included, hence scale 1: a
            // count of 4 gives 2 + 4 = 6 in total.
            return counted(1, 1);
        case kFunctionWriteBlock:
            return kBlockHeaderSize;
        default:
            return 0;
    }
}

}  // namespace tesmar
