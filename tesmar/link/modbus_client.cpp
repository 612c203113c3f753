/*
 * Carries out register, block and identification calls to a Modbus station over one port. The
 * public calls return 1, or 0 with the reason left in lastError_. OpenPort has to succeed first,
 * because it creates the transport and the framing that the rest depend on. A call then checks
 * port and address, its function code where it has one, and its ranges, builds a request and goes
 * through Transact, which sends it and waits for the matching reply. TransactInto adds the check
 * of the word count and the copy into the caller's array.
 */
#include "tesmar/link/modbus_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>

#include "tesmar/link/serial_line.h"
#include "tesmar/link/server_calls.h"

namespace tesmar {
namespace {

constexpr int kMinAddress = 1;  // 0 is broadcast, which no recorder answers
constexpr int kMaxAddress = 255;
constexpr long kMaxRegister = 0xFFFF;

// The default opener. The error is copied on success as well, so a null line, not the error, is
// what tells of failure.
std::unique_ptr<Transport> OpenSerialLine(const LineSettings& settings, LinkError& error,
                                          std::vector<std::string>& warnings) {
    auto opened = SerialLine::Open(settings);
    error = opened.error;
    warnings = std::move(opened.warnings);
    return std::move(opened.line);
}

// Registers travel as 16 bits; a written element keeps its low half (two's complement).
std::vector<std::uint16_t> Words(const RegisterArray& values, int count) {
    // The count must already have passed CountFits, which keeps it within the array.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < words.size(); ++i) {
        // -1 travels as 0xFFFF, and 70000 as 70000 - 65536 = 4464.
        words[i] = static_cast<std::uint16_t>(values.Get(i));
    }
    return words;
}

// Elements beyond the received words keep their old values.
void Store(const std::vector<std::uint16_t>& words, RegisterArray& values) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        values.Set(i, words[i]);
    }
}

// The registers a reading reply carries; none for the other replies.
const std::vector<std::uint16_t>* RegisterWords(const ModbusReply& reply) {
    if (const auto* r = std::get_if<RegistersReply>(&reply)) {
        return &r->values;
    }
    if (const auto* r = std::get_if<ReadBlockReply>(&reply)) {
        return &r->values;
    }
    return nullptr;
}

// What a frame heard while waiting for the reply of `station` to `function` stands for: the
// reply itself (in `answer`), or the failure to name if no reply follows. A broken frame that
// carries the station and function is the reply spoilt on the way; one that does not is noise,
// or a stray byte that shifted an RTU frame.
LinkErrorCode Weigh(const FrameEvent& event, std::uint8_t station, std::uint8_t function,
                    std::optional<ModbusReply>& answer) {
    if (event.status == FrameStatus::Malformed) {
        return LinkErrorCode::Timeout;
    }
    const auto& pdu = event.frame.pdu;
    // Masking the flag lets an exception reply count as ours too: with Modbus's flag of 0x80, 0x83
    // answers function 0x03. The emptiness test must come before front().
    const bool ours = event.frame.address == station && !pdu.empty() &&
                      (pdu.front() & ~kExceptionFlag) == function;
    if (event.status == FrameStatus::ChecksumError) {
        return ours ? LinkErrorCode::ChecksumError : LinkErrorCode::Timeout;
    }
    auto decoded = DecodeReply(pdu);
    // An intact frame from another station, for another function or with an undecodable PDU leaves
    // `answer` empty, so Transact goes on listening.
    if (!ours || decoded.status != DecodeStatus::Ok) {
        return LinkErrorCode::WrongReply;
    }
    answer = std::move(decoded.value);
    return LinkErrorCode::None;
}

}  // namespace

ModbusClient::ModbusClient(Clock& clock, std::ostream& trace)
    : ModbusClient(clock, OpenSerialLine, trace) {}

ModbusClient::ModbusClient(Clock& clock, TransportOpener opener, std::ostream& trace)
    : clock_(clock), opener_(std::move(opener)), trace_(trace) {}

int ModbusClient::OpenPort(const std::string& settings) {
    const auto parsed = ParseLineSettings(settings);
    // Parsed before the old port is closed, so a mistyped text leaves the open port usable. Past
    // this point the old port is gone, and if opening fails, later calls report PortNotOpen.
    if (!parsed) {
        return Fail({LinkErrorCode::BadLineSettings, 0, 0, settings, {}});
    }
    transport_.reset();  // a reopened port must be free before it is opened again
    framing_.reset();
    LinkError error;
    warnings_.clear();
    transport_ = opener_(*parsed, error, warnings_);
    if (!transport_) {
        return Fail(error);
    }
    // Seven data bits cannot carry the full bytes of RTU, so they select ASCII; eight select RTU.
    // The direction tells the framing that it will be parsing replies.
    framing_ = MakeFraming(parsed->dataBits == 7 ? FramingKind::Ascii : FramingKind::Rtu,
                           PduDirection::Reply);
    if (traceLevel_ >= kTraceFrames) {
        for (const auto& w : warnings_) {
            trace_ << "Modbus: " << w << '\n';
        }
    }
    lastError_ = {};
    return 1;
}

int ModbusClient::ReadRegisters(int address, int reg, int count, RegisterArray& values) {
    if (!Ready(address)) {
        return 0;
    }
    // Relies on ModbusFunctionFor having a function for RegisterRead without a code.
    return ReadCall(address, *ModbusFunctionFor(ServerCall::RegisterRead), reg, count, values);
}

int ModbusClient::RegisterRequest(int address, int code, int reg, int count,
                                  RegisterArray& values) {
    if (!Ready(address)) {
        return 0;
    }
    // The caller's code is the server's own numbering, so it is translated first, and one without
    // a Modbus function is refused before anything is sent.
    const auto function = ModbusFunctionFor(ServerCall::RegisterRequest, code);
    if (!function) {
        return Fail(MakeLinkError(LinkErrorCode::BadFunctionCode, code));
    }
    if (*function == kFunctionReadWriteRegisters) {
        // Here `values` is both the data to write and the place for what is read back; in the
        // other case it is only filled.
        return WriteReadCall(address, reg, count, values);
    }
    return ReadCall(address, *function, reg, count, values);
}

int ModbusClient::BlockRequest(int address, int code, int block, int offset, int count,
                               RegisterArray& values) {
    if (!Ready(address)) {
        return 0;
    }
    const auto function = ModbusFunctionFor(ServerCall::BlockRequest, code);
    if (!function) {
        return Fail(MakeLinkError(LinkErrorCode::BadFunctionCode, code));
    }
    // Blocks travel as 32 bits, which any non-negative int fits; offsets as 16.
    if (block < 0) {
        return Fail(MakeLinkError(LinkErrorCode::BadRegister, block));
    }
    if (!RegisterFits(offset)) {
        return 0;
    }
    // Block and offset are checked above because the two block calls cast them without a further
    // test.
    if (*function == kFunctionWriteBlock) {
        return WriteBlockCall(address, block, offset, count, values);
    }
    return ReadBlockCall(address, block, offset, count, values);
}

int ModbusClient::Identify(int address, Identification& values) {
    if (!Ready(address)) {
        return 0;
    }
    ModbusReply reply;
    if (!Transact(address, ReportServerIdRequest{}, reply)) {
        return 0;
    }
    // Exception replies never get this far, since Transact has turned them into errors; what
    // remains is a valid reply of another kind.
    const auto* id = std::get_if<ServerIdReply>(&reply);
    if (!id) {
        return Fail(MakeLinkError(LinkErrorCode::WrongReply));
    }
    // The first slot holds value1, so the list that follows is shifted by one: id->values[0] lands
    // in values[1].
    values[0] = id->value1;
    for (std::size_t i = 0; i < id->values.size(); ++i) {
        values[i + 1] = static_cast<std::int32_t>(id->values[i]);
    }
    return 1;
}

int ModbusClient::ReadCall(int address, std::uint8_t function, int reg, int count,
                           RegisterArray& values) {
    // Both checks come before the casts to 16 bits, where 65536 would silently turn into 0. If
    // both arguments are bad, the count is the one reported.
    if (!CountFits(count, kMaxReadRegisters, values) || !RegisterFits(reg)) {
        return 0;
    }
    return TransactInto(address,
                        ReadRegistersRequest{function, static_cast<std::uint16_t>(reg),
                                             static_cast<std::uint16_t>(count)},
                        count, values);
}

int ModbusClient::WriteReadCall(int address, int reg, int count, RegisterArray& values) {
    if (!CountFits(count, kMaxReadWriteRegisters, values) || !RegisterFits(reg)) {
        return 0;
    }
    const auto start = static_cast<std::uint16_t>(reg);
    // The same start and count serve both halves. Modbus has the station write before it reads, so
    // the caller's array ends up with what the registers hold after the write.
    return TransactInto(address,
                        ReadWriteRegistersRequest{start, static_cast<std::uint16_t>(count), start,
                                                  Words(values, count)},
                        count, values);
}

int ModbusClient::WriteBlockCall(int address, int block, int offset, int count,
                                 RegisterArray& values) {
    if (!CountFits(count, kMaxBlockWrite, values)) {
        return 0;
    }
    const WriteBlockRequest request{static_cast<std::uint32_t>(block),
                                    static_cast<std::uint16_t>(offset), Words(values, count)};
    ModbusReply reply;
    if (!Transact(address, request, reply)) {
        return 0;
    }
    // A block write is confirmed by an echo of block, offset and count. Any difference is a
    // WrongReply, even though the station may have written something.
    const WriteBlockReply echo{request.block, request.offset, static_cast<std::uint8_t>(count)};
    const auto* r = std::get_if<WriteBlockReply>(&reply);
    if (!r || *r != echo) {
        return Fail(MakeLinkError(LinkErrorCode::WrongReply));
    }
    return 1;
}

int ModbusClient::ReadBlockCall(int address, int block, int offset, int count,
                                RegisterArray& values) {
    if (!CountFits(count, kMaxBlockRead, values)) {
        return 0;
    }
    return TransactInto(
        address,
        ReadBlockRequest{static_cast<std::uint32_t>(block), static_cast<std::uint16_t>(offset),
                         static_cast<std::uint8_t>(count)},
        count, values);
}

int ModbusClient::TransactInto(int address, const ModbusRequest& request, int count,
                               RegisterArray& values) {
    ModbusReply reply;
    if (!Transact(address, request, reply)) {
        return 0;
    }
    const auto* words = RegisterWords(reply);
    // Checked before Store, so a reply with too few or too many words leaves the caller's array
    // untouched and cannot run past its end.
    if (!words || words->size() != static_cast<std::size_t>(count)) {
        return Fail(MakeLinkError(LinkErrorCode::WrongReply));
    }
    Store(*words, values);
    return 1;
}

// Passing this also means framing_ is set, since OpenPort makes it right after the transport, and
// that the address fits the single byte used in Transact.
bool ModbusClient::Ready(int address) {
    if (!transport_) {
        Fail(MakeLinkError(LinkErrorCode::PortNotOpen));
        return false;
    }
    if (address < kMinAddress || address > kMaxAddress) {
        Fail(MakeLinkError(LinkErrorCode::BadAddress, address));
        return false;
    }
    return true;
}

bool ModbusClient::CountFits(int count, std::size_t protocolLimit, const RegisterArray& values) {
    // The tighter of protocol and array applies: 10 elements under a protocol limit of 125 allow
    // at most 10, and 11 fails with limit 10. An empty array refuses any count.
    const auto limit = static_cast<long>(std::min(protocolLimit, values.Size()));
    if (count < 1 || count > limit) {
        Fail(MakeLinkError(LinkErrorCode::BadCount, count, limit));
        return false;
    }
    return true;
}

bool ModbusClient::RegisterFits(int reg) {
    if (reg < 0 || reg > kMaxRegister) {
        Fail(MakeLinkError(LinkErrorCode::BadRegister, reg));
        return false;
    }
    return true;
}

bool ModbusClient::Transact(int address, const ModbusRequest& request, ModbusReply& reply) {
    const auto station = static_cast<std::uint8_t>(address);
    const std::uint8_t function = FunctionOf(request);
    const auto frame = framing_->Encode({station, EncodeRequest(request)});
    // Old input and any half-read frame are cleared before writing, so leftovers of an earlier
    // exchange are not taken for this reply. The framing is told what to await beforehand too, as
    // the answer may follow at once.
    transport_->DiscardInput();
    framing_->Reset();
    framing_->Await(station, function);
    if (traceLevel_ >= kTraceFrames) {
        TraceBytes("->", frame);
    }
    if (const int error = transport_->Write(frame); error != 0) {
        Fail({LinkErrorCode::LineIoFailed, 0, 0, {}, std::strerror(error)});
        return false;
    }

    std::vector<std::uint8_t> received;
    // Received bytes are gathered and traced once on leaving the wait, so a reply that came in
    // several reads appears as one line.
    const auto traceReceived = [&] {
        if (traceLevel_ >= kTraceFrames && !received.empty()) {
            TraceBytes("<-", received);
        }
    };
    // What was passed over while waiting, should no answer come. Only a frame that the recorder
    // could have sent counts; line noise leaves a timeout a timeout.
    LinkErrorCode unanswered = LinkErrorCode::Timeout;
    // Fixed once after the write, so a trickle of noise or foreign frames cannot prolong the wait.
    const auto deadline = clock_.Monotonic() + kResponseTimeout;
    std::uint8_t buffer[256];
    for (;;) {
        const auto left = deadline - clock_.Monotonic();
        if (left <= left.zero()) {
            traceReceived();
            Fail(MakeLinkError(unanswered));
            return false;
        }
        // Rounded up, because 0.4 ms cut down to 0 would make the loop spin until the deadline.
        const auto wait = std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                                   std::chrono::milliseconds{1});
        const ReadResult read = transport_->Read(buffer, wait);
        if (read.status == ReadResult::Status::Failed) {
            traceReceived();
            Fail({LinkErrorCode::LineIoFailed, 0, 0, {}, std::strerror(read.error)});
            return false;
        }
        const std::span<const std::uint8_t> bytes(buffer, read.count);
        // A read that brought nothing adds nothing here and simply leads back to the deadline
        // check.
        received.insert(received.end(), bytes.begin(), bytes.end());
        for (const auto& event : framing_->Push(bytes)) {
            std::optional<ModbusReply> answer;
            const LinkErrorCode heard = Weigh(event, station, function, answer);
            if (!answer) {
                // A checksum error outranks the others, and otherwise the first finding that is
                // not a timeout stays. A WrongReply followed by noise is reported as WrongReply,
                // but followed by our spoilt reply as ChecksumError.
                if (heard == LinkErrorCode::ChecksumError || unanswered == LinkErrorCode::Timeout) {
                    unanswered = heard;
                }
                continue;
            }
            traceReceived();
            // An exception reply ends the wait at once: the station has answered, and its code is
            // passed on as the error's number.
            if (const auto* e = std::get_if<ExceptionReply>(&*answer)) {
                Fail(MakeLinkError(LinkErrorCode::Exception, e->code));
                return false;
            }
            reply = std::move(*answer);
            return true;
        }
    }
}

// The constant 0 lets int calls write `return Fail(...)`; the bool helpers ignore it and return
// false themselves.
int ModbusClient::Fail(LinkError error) {
    lastError_ = std::move(error);
    return 0;
}

// RTU bytes are printed as hex pairs. ASCII frames are printed as readable text with CR and LF
// spelled out, so that one frame stays on one trace line. The longest piece, such as \xFF, takes
// four characters and the terminating null, which fits the buffer.
void ModbusClient::TraceBytes(const char* direction, std::span<const std::uint8_t> bytes) {
    trace_ << "Modbus " << direction << ' ';
    char hex[8];
    for (const auto b : bytes) {
        if (framing_->Kind() == FramingKind::Rtu) {
            std::snprintf(hex, sizeof hex, "%02X ", b);
            trace_ << hex;
        } else if (b == '\r') {
            trace_ << "\\r";
        } else if (b == '\n') {
            trace_ << "\\n";
        } else if (b >= 0x20 && b < 0x7F) {
            trace_ << static_cast<char>(b);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            trace_ << hex;
        }
    }
    trace_ << '\n';
}

}  // namespace tesmar
