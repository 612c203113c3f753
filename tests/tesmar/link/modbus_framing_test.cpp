#include "tesmar/link/modbus_framing.h"

#include <gtest/gtest.h>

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
        if (auto e = framing.Push(b)) {
            events.push_back(std::move(*e));
        }
    }
    return events;
}

// Read 3 holding registers from 0x6B at server 0x11: the textbook frame with known checksums.
const ModbusFrame kTextbook{0x11, {0x03, 0x00, 0x6B, 0x00, 0x03}};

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
    const auto events = Feed(framing, Of(":" + std::string(600, '0') + "\r\n:1103006B00037E\r\n"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, FrameStatus::Malformed);
    EXPECT_EQ(events[1].status, FrameStatus::Complete);
}

TEST(RtuFraming, FindsReplyEndsByLength) {
    RtuFraming framing(PduDirection::Reply);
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

TEST(RtuFraming, ReportsBadCrcAndUnknownFunction) {
    RtuFraming framing(PduDirection::Request);
    Bytes corrupted = framing.Encode(kTextbook);
    corrupted.back() ^= 0x01;
    auto events = Feed(framing, corrupted);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, FrameStatus::ChecksumError);

    events = Feed(framing, Bytes{0x11, 0x06});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, FrameStatus::Malformed);

    // Nothing of the refused bytes lingers.
    events = Feed(framing, framing.Encode(kTextbook));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, kTextbook);
}

TEST(MakeFraming, PicksTheFramingByKind) {
    EXPECT_EQ(MakeFraming(FramingKind::Ascii, PduDirection::Reply)->Kind(), FramingKind::Ascii);
    EXPECT_EQ(MakeFraming(FramingKind::Rtu, PduDirection::Request)->Kind(), FramingKind::Rtu);
}

}  // namespace
}  // namespace tesmar
