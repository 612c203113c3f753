/*
 * Checks the byte layout of Modbus PDUs, the part of a frame between address and checksum, against
 * tables written by hand. Each valid row is used three ways: encoding must give the listed bytes,
 * decoding those bytes must give back the same value, and PduBytesNeeded must announce a fitting
 * length for each prefix. Two further tables hold PDUs that must be refused with a given status.
 */
#include "tesmar/link/modbus_pdu.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Numbers go high byte first: register 518 is 0x0206 and is listed as 0x02, 0x06, and the 32-bit
// 0x30000 as 0x00, 0x03, 0x00, 0x00.
struct RequestCase {
    std::string name;
    ModbusRequest request;
    Bytes pdu;
};

// Byte layouts written out by hand, so a change of the wire format shows up here.
const std::vector<RequestCase> kRequests = {
    {"read_holding", ReadRegistersRequest{0x03, 518, 1}, {0x03, 0x02, 0x06, 0x00, 0x01}},
    {"read_input", ReadRegistersRequest{0x04, 2303, 10}, {0x04, 0x08, 0xFF, 0x00, 0x0A}},
    {"read_write",
     ReadWriteRegistersRequest{2, 2, 2, {0x1234, 0xFFFF}},
     {0x17, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x04, 0x12, 0x34, 0xFF, 0xFF}},
    {"report_id", ReportServerIdRequest{}, {0x11}},
    {"write_block",
     WriteBlockRequest{0x30000, 0x1000, {7, 0x0102}},
     {0x41, 0x00, 0x03, 0x00, 0x00, 0x10, 0x00, 0x02, 0x00, 0x07, 0x01, 0x02}},
    {"read_block",
     ReadBlockRequest{0x100002, 0x8000, 32},
     {0x42, 0x00, 0x10, 0x00, 0x02, 0x80, 0x00, 0x20}},
};

class RequestLayout : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestLayout, EncodesDecodesAndAnnouncesItsLength) {
    const auto& c = GetParam();
    EXPECT_EQ(EncodeRequest(c.request), c.pdu);
    const auto decoded = DecodeRequest(c.pdu);
    ASSERT_EQ(decoded.status, DecodeStatus::Ok);
    EXPECT_EQ(decoded.value, c.request);
    // A prefix asks for more bytes but never past the end; the whole PDU asks for itself.
    for (std::size_t n = 0; n < c.pdu.size(); ++n) {
        // For the one-byte 0x11 request the two bounds leave a single answer: an empty prefix must
        // ask for exactly 1 byte.
        const auto needed = PduBytesNeeded(PduDirection::Request, {c.pdu.data(), n});
        EXPECT_GT(needed, n) << "prefix " << n;
        EXPECT_LE(needed, c.pdu.size()) << "prefix " << n;
    }
    EXPECT_EQ(PduBytesNeeded(PduDirection::Request, c.pdu), c.pdu.size());
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pdu, RequestLayout, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return info.param.name; });

struct ReplyCase {
    std::string name;
    ModbusReply reply;
    Bytes pdu;
};

// The byte count 26 in report_id covers 2 single bytes and six 32-bit words, 2 + 24. In the
// exception rows the first byte is the function with its top bit set, as in 0x42 + 0x80 = 0xC2.
const std::vector<ReplyCase> kReplies = {
    {"read_holding", RegistersReply{0x03, {0, 65535}}, {0x03, 0x04, 0x00, 0x00, 0xFF, 0xFF}},
    {"read_input", RegistersReply{0x04, {0x0102}}, {0x04, 0x02, 0x01, 0x02}},
    {"read_write", RegistersReply{0x17, {1, 2}}, {0x17, 0x04, 0x00, 0x01, 0x00, 0x02}},
    {"report_id",
     ServerIdReply{208, 0xFF, {2, 0, 0, 0x01020304, 0, 0xFFFFFFFF}},
     {0x11, 26, 208,  0xFF, 0, 0, 0, 2, 0, 0, 0,    0,    0,    0,
      0,    0,  0x01, 0x02, 3, 4, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"write_block",
     WriteBlockReply{0x30000, 0x111A, 50},
     {0x41, 0x00, 0x03, 0x00, 0x00, 0x11, 0x1A, 50}},
    {"read_block", ReadBlockReply{{0xABCD}}, {0x42, 0x02, 0xAB, 0xCD}},
    {"exception_busy", ExceptionReply{0x03, 6}, {0x83, 0x06}},
    {"exception_block", ExceptionReply{0x42, 4}, {0xC2, 0x04}},
};

class ReplyLayout : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyLayout, EncodesDecodesAndAnnouncesItsLength) {
    const auto& c = GetParam();
    EXPECT_EQ(EncodeReply(c.reply), c.pdu);
    const auto decoded = DecodeReply(c.pdu);
    ASSERT_EQ(decoded.status, DecodeStatus::Ok);
    EXPECT_EQ(decoded.value, c.reply);
    // For an exception the flagged byte is expected: ExceptionReply{0x03, 6} holds 0x03, but
    // FunctionOf has to answer 0x83.
    EXPECT_EQ(FunctionOf(decoded.value), c.pdu[0]);
    for (std::size_t n = 0; n < c.pdu.size(); ++n) {
        const auto needed = PduBytesNeeded(PduDirection::Reply, {c.pdu.data(), n});
        EXPECT_GT(needed, n) << "prefix " << n;
        EXPECT_LE(needed, c.pdu.size()) << "prefix " << n;
    }
    EXPECT_EQ(PduBytesNeeded(PduDirection::Reply, c.pdu), c.pdu.size());
}

INSTANTIATE_TEST_SUITE_P(Pdu, ReplyLayout, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return info.param.name; });

struct BadCase {
    std::string name;
    Bytes pdu;
    DecodeStatus status;
};

// In read_write_byte_count_lies one register is to be written and two data bytes follow, but the
// byte count says 4. In write_block_short_data two registers are announced and one arrives. A
// function outside the supported set has a status of its own, apart from a bad layout.
const std::vector<BadCase> kBadRequests = {
    {"empty", {}, DecodeStatus::Malformed},
    {"unknown_function", {0x06, 0x00, 0x01, 0x00, 0x01}, DecodeStatus::UnknownFunction},
    {"read_short", {0x03, 0x00, 0x01, 0x00}, DecodeStatus::Malformed},
    {"read_zero_count", {0x03, 0x00, 0x01, 0x00, 0x00}, DecodeStatus::Malformed},
    {"read_126", {0x04, 0x00, 0x01, 0x00, 126}, DecodeStatus::Malformed},
    {"read_write_byte_count_lies",
     {0x17, 0, 2, 0, 1, 0, 2, 0, 1, 4, 0x12, 0x34},
     DecodeStatus::Malformed},
    {"read_write_122", {0x17, 0, 2, 0, 1, 0, 2, 0, 122, 244}, DecodeStatus::Malformed},
    {"report_id_with_data", {0x11, 0x00}, DecodeStatus::Malformed},
    {"write_block_zero", {0x41, 0, 3, 0, 0, 0x10, 0, 0}, DecodeStatus::Malformed},
    {"write_block_short_data", {0x41, 0, 3, 0, 0, 0x10, 0, 2, 0, 7}, DecodeStatus::Malformed},
    {"read_block_126", {0x42, 0, 0x10, 0, 0, 0x80, 0, 126}, DecodeStatus::Malformed},
};

// The row odd_byte_count carries the three data bytes it announces and is refused because a
// register takes two. The row byte_count_beyond_data announces 4 and carries 2, and
// write_block_echo_short lacks its last byte, the count.
const std::vector<BadCase> kBadReplies = {
    {"empty", {}, DecodeStatus::Malformed},
    {"unknown_function", {0x06, 0x00}, DecodeStatus::UnknownFunction},
    {"odd_byte_count", {0x03, 0x03, 0, 1, 2}, DecodeStatus::Malformed},
    {"byte_count_beyond_data", {0x03, 0x04, 0, 1}, DecodeStatus::Malformed},
    {"no_registers", {0x04, 0x00}, DecodeStatus::Malformed},
    {"report_id_short", {0x11, 2, 208, 0xFF}, DecodeStatus::Malformed},
    {"write_block_echo_short", {0x41, 0, 3, 0, 0, 0x10, 0}, DecodeStatus::Malformed},
    {"exception_without_code", {0x83}, DecodeStatus::Malformed},
};

TEST(PduDecode, RefusesMalformedRequests) {
    for (const auto& c : kBadRequests) {
        EXPECT_EQ(DecodeRequest(c.pdu).status, c.status) << c.name;
    }
}

TEST(PduDecode, RefusesMalformedReplies) {
    for (const auto& c : kBadReplies) {
        EXPECT_EQ(DecodeReply(c.pdu).status, c.status) << c.name;
    }
}

// Zero cannot be confused with a length, since known functions ask for more than the bytes already
// there, which is at least 1 even for an empty prefix.
TEST(PduBytesNeeded, UnknownFunctionsAnswerZero) {
    const Bytes unknown{0x06};
    EXPECT_EQ(PduBytesNeeded(PduDirection::Request, unknown), 0u);
    EXPECT_EQ(PduBytesNeeded(PduDirection::Reply, unknown), 0u);
    // An exception reply is two bytes whatever function it answers.
    EXPECT_EQ(PduBytesNeeded(PduDirection::Reply, Bytes{0x86}), 2u);
}

}  // namespace
}  // namespace tesmar
