#pragma once

// Protocol data units of the recorder line, independent of framing and of which side speaks:
// a client encodes requests and decodes replies, a server decodes requests and encodes replies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace tesmar {

inline constexpr std::uint8_t kFunctionReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kFunctionReadInputRegisters = 0x04;
inline constexpr std::uint8_t kFunctionReportServerId = 0x11;
inline constexpr std::uint8_t kFunctionReadWriteRegisters = 0x17;
inline constexpr std::uint8_t kFunctionWriteBlock = 0x41;  // recorder-specific
inline constexpr std::uint8_t kFunctionReadBlock = 0x42;   // recorder-specific
inline constexpr std::uint8_t kExceptionFlag = 0x80;

inline constexpr std::uint8_t kExceptionIllegalFunction = 1;
inline constexpr std::uint8_t kExceptionIllegalAddress = 2;
inline constexpr std::uint8_t kExceptionIllegalValue = 3;
inline constexpr std::uint8_t kExceptionServerFailure = 4;
inline constexpr std::uint8_t kExceptionServerBusy = 6;

// A PDU never exceeds 253 bytes, which bounds every count below.
inline constexpr std::size_t kMaxPduSize = 253;
inline constexpr std::uint16_t kMaxReadRegisters = 125;
inline constexpr std::uint16_t kMaxReadWriteRegisters = 121;  // written and read back alike
inline constexpr std::uint8_t kMaxBlockWrite = 120;
inline constexpr std::uint8_t kMaxBlockRead = 125;
// Identification data: value 1 (u8), run indicator (u8), values 2..7 as u32.
inline constexpr std::size_t kServerIdValues = 6;
inline constexpr std::uint8_t kServerIdByteCount = 2 + 4 * kServerIdValues;
inline constexpr std::uint8_t kRunIndicatorOn = 0xFF;

// 0x03 and 0x04.
struct ReadRegistersRequest {
    std::uint8_t function = kFunctionReadHoldingRegisters;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    friend bool operator==(const ReadRegistersRequest&, const ReadRegistersRequest&) = default;
};

// 0x17: the write is carried out before the read.
struct ReadWriteRegistersRequest {
    std::uint16_t readStart = 0;
    std::uint16_t readCount = 0;
    std::uint16_t writeStart = 0;
    std::vector<std::uint16_t> values;
    friend bool operator==(const ReadWriteRegistersRequest&,
                           const ReadWriteRegistersRequest&) = default;
};

struct ReportServerIdRequest {
    friend bool operator==(const ReportServerIdRequest&, const ReportServerIdRequest&) = default;
};

struct WriteBlockRequest {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::vector<std::uint16_t> values;
    friend bool operator==(const WriteBlockRequest&, const WriteBlockRequest&) = default;
};

struct ReadBlockRequest {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::uint8_t count = 0;
    friend bool operator==(const ReadBlockRequest&, const ReadBlockRequest&) = default;
};

using ModbusRequest = std::variant<ReadRegistersRequest, ReadWriteRegistersRequest,
                                   ReportServerIdRequest, WriteBlockRequest, ReadBlockRequest>;

// Replies of 0x03, 0x04 and 0x17 share one shape.
struct RegistersReply {
    std::uint8_t function = kFunctionReadHoldingRegisters;
    std::vector<std::uint16_t> values;
    friend bool operator==(const RegistersReply&, const RegistersReply&) = default;
};

struct ServerIdReply {
    std::uint8_t value1 = 0;
    std::uint8_t runIndicator = kRunIndicatorOn;
    std::array<std::uint32_t, kServerIdValues> values{};  // values 2..7
    friend bool operator==(const ServerIdReply&, const ServerIdReply&) = default;
};

// The recorder echoes what it stored.
struct WriteBlockReply {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::uint8_t count = 0;
    friend bool operator==(const WriteBlockReply&, const WriteBlockReply&) = default;
};

struct ReadBlockReply {
    std::vector<std::uint16_t> values;
    friend bool operator==(const ReadBlockReply&, const ReadBlockReply&) = default;
};

struct ExceptionReply {
    std::uint8_t function = 0;  // without the exception flag
    std::uint8_t code = 0;
    friend bool operator==(const ExceptionReply&, const ExceptionReply&) = default;
};

using ModbusReply =
    std::variant<RegistersReply, ServerIdReply, WriteBlockReply, ReadBlockReply, ExceptionReply>;

enum class DecodeStatus {
    Ok,
    UnknownFunction,  // a server answers exception 1
    Malformed,        // wrong length or a count out of range; a server answers exception 3
};

template <typename T>
struct Decoded {
    DecodeStatus status = DecodeStatus::Malformed;
    T value{};
};

// The function code a request or reply travels with (for exceptions: with the flag set).
std::uint8_t FunctionOf(const ModbusRequest& request);
std::uint8_t FunctionOf(const ModbusReply& reply);

std::vector<std::uint8_t> EncodeRequest(const ModbusRequest& request);
Decoded<ModbusRequest> DecodeRequest(std::span<const std::uint8_t> pdu);

std::vector<std::uint8_t> EncodeReply(const ModbusReply& reply);
Decoded<ModbusReply> DecodeReply(std::span<const std::uint8_t> pdu);

enum class PduDirection { Request, Reply };

// How many bytes the PDU that starts with `head` has in total, as far as `head` tells: call it
// again as bytes arrive until head.size() reaches the answer. 0 means an unknown function.
// Lets RTU framing find the end of a frame by length instead of by silence on the line.
std::size_t PduBytesNeeded(PduDirection direction, std::span<const std::uint8_t> head);

}  // namespace tesmar
