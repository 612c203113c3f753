/*
 * Pins down how Modbus frames are put on the wire and recovered from it, in the ASCII and the RTU
 * form. Encoding is compared with bytes written out by hand, while extraction pushes bytes into a
 * framing object and compares the reported events with the expected statuses and frames. A framing
 * keeps unfinished input between pushes, so each table case starts with a new object. In the noise
 * tests Await names the wanted address and function before any byte is pushed.
 */
#include "tesmar/link/modbus_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tesmar/link/ascii_framing.h"
#include "tesmar/link/rtu_framing.h"

namespace tesmar {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) {
    return {text.begin(), text.end()};
}

// Feeds the bytes one at a time and collects what the extractor reports.
std::vector<FrameEvent> Feed(Framing& framing, const Bytes& bytes) {
    std::vector<FrameEvent> events;
    for (const auto b : bytes) {
        // Each push gets a span of one byte, so a frame is split at every possible place and only
        // state kept in the framing can join it again.
        for (auto& e : framing.Push(std::span(&b, 1))) {
            events.push_back(std::move(e));
        }
    }
    return events;
}

// Read 3 holding registers from 0x6B at server 0x11: the textbook frame with known checksums.
const ModbusFrame kTextbook{0x11, {0x03, 0x00, 0x6B, 0x00, 0x03}};

// The six bytes add up to 0x82, and the LRC is the two's complement of that, 0x7E, so sum and LRC
// together give zero in eight bits.
TEST(ModbusChecksums, MatchKnownValues) {
    const Bytes body{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    EXPECT_EQ(ModbusLrc(body), 0x7E);
    EXPECT_EQ(ModbusCrc16(body), 0x8776);
}

TEST(AsciiFraming, EncodesUppercaseHexWithLrcAndCrLf) {
    EXPECT_EQ(AsciiFraming{}.Encode(kTextbook), Of(":1103006B00037E\r\n"));
}

TEST(RtuFraming, EncodesCrcLowByteFirst) {
    EXPECT_EQ(RtuFraming{PduDirection::Request}.Encode(kTextbook),
              (Bytes{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}));
}

struct AsciiCase {
    std::string name;
    std::string line;
    std::vector<FrameStatus> statuses;
};

// In too_short, 0x11 + 0xEF is 0x100, so the checksum holds and it is the missing function byte
// that makes the line malformed. In odd_digit_count the 13 digits cannot form whole bytes. The
// unfinished line reports nothing, since no line end has come.
const std::vector<AsciiCase> kAsciiCases = {
    {"plain", ":1103006B00037E\r\n", {FrameStatus::Complete}},
    {"junk_before_start", "#zz\r\n:1103006B00037E\r\n", {FrameStatus::Complete}},
    {"lowercase_hex", ":1103006b00037e\r\n", {FrameStatus::Complete}},
    {"lf_without_cr", ":1103006B00037E\n", {FrameStatus::Complete}},
    {"new_start_drops_partial", ":1103:1103006B00037E\r\n", {FrameStatus::Complete}},
    {"bad_lrc", ":1103006B00037F\r\n", {FrameStatus::ChecksumError}},
    {"bad_hex_then_good",
     ":11x3\r\n:1103006B00037E\r\n",
     {FrameStatus::Malformed, FrameStatus::Complete}},
    {"odd_digit_count", ":1103006B00037\r\n", {FrameStatus::Malformed}},
    {"too_short", ":11EF\r\n", {FrameStatus::Malformed}},
    {"unfinished", ":1103006B", {}},
};

TEST(AsciiFraming, ExtractsFramesByteByByte) {
    for (const auto& c : kAsciiCases) {
        AsciiFraming framing;
        const auto events = Feed(framing, Of(c.line));
        // A count mismatch has to stop the test here, because the loop below indexes the expected
        // statuses by event number.
        ASSERT_EQ(events.size(), c.statuses.size()) << c.name;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].status, c.statuses[i]) << c.name << " event " << i;
        }
        if (!events.empty() && events.back().status == FrameStatus::Complete) {
            EXPECT_EQ(events.back().frame, kTextbook) << c.name;
        }
    }
}

TEST(AsciiFraming, RefusesAnOverlongFrameAndRecovers) {
    AsciiFraming framing;
    // 600 zeros are 300 bytes whose LRC would check out, so the length alone must cause the
    // refusal. The whole run may give just one Malformed event, and the next colon must start a
    // good frame.
    const auto events = Feed(framing, Of(":" + std::string(600, '0') + "\r\n:1103006B00037E\r\n"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, FrameStatus::Malformed);
    EXPECT_EQ(events[1].status, FrameStatus::Complete);
}

TEST(RtuFraming, FindsReplyEndsByLength) {
    RtuFraming framing(PduDirection::Reply);
    // On the line this is 1 address byte, 6 PDU bytes and 2 CRC bytes, with the end given by the
    // byte count 4. The exception takes 5 bytes, so 14 bytes follow each other with no pause to
    // mark the boundary.
    const ModbusFrame reply{5, {0x03, 0x04, 0x00, 0x01, 0xFF, 0xFF}};
    const ModbusFrame exception{5, {0x83, 0x06}};
    Bytes line = framing.Encode(reply);
    const Bytes second = framing.Encode(exception);
    line.insert(line.end(), second.begin(), second.end());

    const auto events = Feed(framing, line);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, FrameStatus::Complete);
    EXPECT_EQ(events[0].frame, reply);
    EXPECT_EQ(events[1].status, FrameStatus::Complete);
    EXPECT_EQ(events[1].frame, exception);
}

TEST(RtuFraming, TakesFramesOfAChunkAtOnce) {
    RtuFraming framing(PduDirection::Request);
    Bytes two = framing.Encode(kTextbook);
    const Bytes second = framing.Encode(kTextbook);
    two.insert(two.end(), second.begin(), second.end());
    const auto events = framing.Push(two);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].frame, kTextbook);
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Register 518 of station 5 read by 0x03: the reply the noise must not cost.
const ModbusFrame kReply{5, {0x03, 0x02, 0xAB, 0xCD}};
// Seven bytes: 05 03 02 AB CD and the CRC. It has to stand below kReply and above the noise table,
// since these objects are initialized in the order of their definition.
const Bytes kRtuReply = RtuFraming(PduDirection::Reply).Encode(kReply);

Bytes CorruptCrc(Bytes b) {
    // The last byte is the high half of the CRC, so address, function and byte count stay right
    // and the start still looks like the awaited reply.
    b.back() ^= 0x01;
    return b;
}

struct RtuNoiseCase {
    std::string name;
    Bytes line;
    bool replyFound;
    bool checksumError;  // reported for a start that carries the reply's address and function
};

// The first bytes of each case shift the lengths read after them; the awaited reply must still
// be found where it is whole.
const std::vector<RtuNoiseCase> kRtuNoiseCases = {
    {"clean", kRtuReply, true, false},
    {"stray_byte_of_unknown_function", Join({0x05}, kRtuReply), true, false},
    {"stray_zero", Join({0x00}, kRtuReply), true, false},
    // 0x05 0x03 0x05 claims a 10-byte frame, which would end past the reply.
    {"stray_start_claiming_more", Join({0x05, 0x03}, kRtuReply), true, false},
    // 0xFF 0x83 claims a five-byte exception whose CRC takes the reply's first bytes.
    {"stray_exception_start", Join({0xFF, 0x83}, kRtuReply), true, false},
    {"several_stray_bytes", Join({0x11, 0x22, 0x33, 0x44, 0x55}, kRtuReply), true, false},
    {"broken_reply_before", Join(CorruptCrc(kRtuReply), kRtuReply), true, true},
    {"broken_reply", CorruptCrc(kRtuReply), false, true},
    {"reply_cut_short", Bytes(kRtuReply.begin(), kRtuReply.end() - 1), false, false},
    {"noise_only", {0x00, 0xFF, 0x7F, 0x80}, false, false},
};

TEST(RtuFraming, FindsTheAwaitedReplyAfterLineNoise) {
    for (const auto& c : kRtuNoiseCases) {
        SCOPED_TRACE(c.name);
        // Both ways of delivery have to agree, because a serial read may return any number of
        // bytes.
        for (const bool byByte : {true, false}) {
            RtuFraming framing(PduDirection::Reply);
            framing.Await(kReply.address, kReply.pdu.front());
            const auto events = byByte ? Feed(framing, c.line) : framing.Push(c.line);
            const auto found =
                std::ranges::find(events, FrameStatus::Complete, &FrameEvent::status);
            EXPECT_EQ(found != events.end(), c.replyFound) << "by byte " << byByte;
            if (found != events.end()) {
                EXPECT_EQ(found->frame, kReply);
                EXPECT_EQ(found, events.end() - 1) << "the reply is the last thing heard";
            }
            // Checksum errors for other starts inside the noise are tolerated; only one with the
            // reply's address and function counts.
            const bool checksumError = std::ranges::any_of(events, [](const FrameEvent& e) {
                return e.status == FrameStatus::ChecksumError &&
                       e.frame.address == kReply.address &&
                       e.frame.pdu.front() == kReply.pdu.front();
            });
            EXPECT_EQ(checksumError, c.checksumError) << "by byte " << byByte;
        }
    }
}

// Register words 0xFFFF, 0 lead the CRC to zero and keep it there, so the data holds a "frame"
// of address 0xFF with a good CRC. Only the reply's own length may end it.
TEST(RtuFraming, DataThatLooksLikeAFrameIsPartOfTheReply) {
    std::vector<std::uint8_t> pdu = {0x42, 64, 0xFF, 0xFF};
    // Two header bytes and 64 data bytes: the 0xFF pair is followed by 62 zeros, in agreement with
    // the byte count.
    pdu.resize(2 + 64, 0);
    const ModbusFrame block{5, pdu};
    for (const bool awaiting : {false, true}) {
        RtuFraming framing(PduDirection::Reply);
        if (awaiting) {
            framing.Await(5, 0x42);
        }
        const auto events = Feed(framing, framing.Encode(block));
        ASSERT_EQ(events.size(), 1u) << "awaiting " << awaiting;
        EXPECT_EQ(events[0].frame, block);
    }
}

TEST(MakeFraming, PicksTheFramingByKind) {
    EXPECT_EQ(MakeFraming(FramingKind::Ascii, PduDirection::Reply)->Kind(), FramingKind::Ascii);
    EXPECT_EQ(MakeFraming(FramingKind::Rtu, PduDirection::Request)->Kind(), FramingKind::Rtu);
}

}  // namespace
}  // namespace tesmar
