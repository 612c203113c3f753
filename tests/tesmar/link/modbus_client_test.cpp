/*
 * Exercises the Modbus client over a scripted line, from the settings string down to the bytes on
 * the wire. A test opens the port, which makes the client create a FakeTransport, queues the reply
 * frames on it, makes a call, and compares the result, the register array and the Russian error
 * text. Silence on that line moves the fake clock instead of taking real time, so waiting can be
 * checked to the millisecond. Tables of cases cover replies, line noise and refused arguments; the
 * remaining tests cover the request frames, identification, block calls, port failures and
 * tracing.
 */
#include "tesmar/link/modbus_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tesmar/link/ascii_framing.h"
#include "tesmar/link/rtu_framing.h"
#include "tesmar/link/server_calls.h"
#include "tests/tesmar/link/fake_transport.h"

namespace tesmar {
namespace {

using testing::FakeClock;
using testing::FakeTransport;
using Bytes = std::vector<std::uint8_t>;

constexpr int kAddress = 5;

// Builds frames with the client library's own encoder, both for scripted replies and for expected
// requests. The framing itself is pinned down by the tests that spell a frame out as text.
Bytes Ascii(std::uint8_t address, const Bytes& pdu) {
    return AsciiFraming{}.Encode({address, pdu});
}
Bytes Rtu(std::uint8_t address, const Bytes& pdu) {
    return RtuFraming{PduDirection::Reply}.Encode({address, pdu});
}
Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}
Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Lowercase(Bytes b) {
    std::transform(b.begin(), b.end(), b.begin(),
                   [](std::uint8_t c) { return static_cast<std::uint8_t>(std::tolower(c)); });
    return b;
}
// Needs a frame ending in CR LF: the CR is the last byte but one, and the LF that ends the line
// stays.
Bytes WithoutCr(Bytes b) {
    b.erase(b.end() - 2);
    return b;
}
// Flips the lowest bit of one byte, counted from the end with 1 as the last. In the ASCII frame
// ":050302ABCD7E\r\n" place 3 is the final checksum digit, so E (0x45) becomes D (0x44): still a
// hex digit, but the wrong checksum. In an RTU frame place 1 is the last CRC byte.
Bytes Corrupt(Bytes b, std::size_t fromEnd) {
    b[b.size() - fromEnd] ^= 0x01;
    return b;
}

// Register 518 holding 0xABCD (hex letters, so case matters), as read by 0x03.
const Bytes kModeReply{0x03, 0x02, 0xAB, 0xCD};

// The client is declared last because it is built from the clock, the trace stream and an opener
// that writes to the line pointer; it is also destroyed first, while these still exist.
class ClientOverFakeLine : public ::testing::Test {
protected:
    // ASSERT_EQ leaves this helper and not the test that called it, so after a failed open the
    // test body still goes on.
    void Open(const std::string& settings = "COM1,115200,E,7,2") {
        ASSERT_EQ(client.OpenPort(settings), 1) << client.LastErrorText();
    }

    FakeClock clock;
    FakeTransport* line = nullptr;
    std::ostringstream trace;
    ModbusClient client{clock,
                        [this](const LineSettings&, LinkError&, std::vector<std::string>&) {
                            auto t = std::make_unique<FakeTransport>(clock);
                            // Ownership goes to the client, and the fixture keeps a plain pointer
                            // for scripting. Each successful open makes a new transport, so line
                            // must be read again after Open, and earlier answers and chunk sizes
                            // do not carry over.
                            line = t.get();
                            return t;
                        },
                        trace};
};

struct AnswerCase {
    std::string name;
    std::string settings;
    Bytes answer;
    std::string error;  // empty: the read succeeds with 0xABCD
    // True when the call is expected to use up the whole response timeout, false when it must end
    // without any waiting.
    bool waitsOut = false;
};

// Whether a bad reply ends the call depends on whose it is. A frame from address 6 or with
// function 0x04 is skipped, and if nothing better follows, the call fails after the timeout. A
// reply from address 5 with function 0x03 but 4 data bytes, where one register takes 2, fails at
// once. So does an exception, which carries the function with its top bit set: 0x03 becomes 0x83.
const std::vector<AnswerCase> kReplyCases = {
    {"ascii_single_bytes", "COM1,115200,E,7,2", Ascii(kAddress, kModeReply), ""},
    {"ascii_junk_before_start", "COM1,115200,E,7,2",
     Joined(Text("\x7f\r\n?!"), Ascii(kAddress, kModeReply)), ""},
    {"ascii_lowercase_hex", "COM1,115200,E,7,2", Lowercase(Ascii(kAddress, kModeReply)), ""},
    {"ascii_lf_without_cr", "COM1,115200,E,7,2", WithoutCr(Ascii(kAddress, kModeReply)), ""},
    {"ascii_other_address_skipped", "COM1,115200,E,7,2",
     Joined(Ascii(kAddress + 1, {0x03, 0x02, 0, 0}), Ascii(kAddress, kModeReply)), ""},
    {"ascii_other_function_skipped", "COM1,115200,E,7,2",
     Joined(Ascii(kAddress, {0x04, 0x02, 0, 0}), Ascii(kAddress, kModeReply)), ""},
    {"ascii_only_other_address", "COM1,115200,E,7,2", Ascii(kAddress + 1, kModeReply),
     "Неверный ответ устройства", true},
    {"ascii_wrong_register_count", "COM1,115200,E,7,2", Ascii(kAddress, {0x03, 0x04, 0, 1, 0, 2}),
     "Неверный ответ устройства"},
    {"ascii_exception_4", "COM1,115200,E,7,2", Ascii(kAddress, {0x83, 0x04}), "Modbus: Exeption 4"},
    {"ascii_exception_6", "COM1,115200,E,7,2", Ascii(kAddress, {0x83, 0x06}), "Modbus: Exeption 6"},
    {"ascii_timeout", "COM1,115200,E,7,2", {}, "Таймаут приема пакета", true},
    {"ascii_unfinished_frame", "COM1,115200,E,7,2", Text(":050302AB"), "Таймаут приема пакета",
     true},
    // A good reply could still follow a spoilt one, so the client waits for it.
    {"ascii_bad_lrc", "COM1,115200,E,7,2", Corrupt(Ascii(kAddress, kModeReply), 3),
     "Ошибка контрольной суммы пакета", true},
    {"rtu_single_bytes", "COM1,115200,N,8,1", Rtu(kAddress, kModeReply), ""},
    {"rtu_exception_6", "COM1,115200,N,8,1", Rtu(kAddress, {0x83, 0x06}), "Modbus: Exeption 6"},
    {"rtu_other_address_skipped", "COM1,115200,N,8,1",
     Joined(Rtu(kAddress + 1, {0x83, 0x06}), Rtu(kAddress, kModeReply)), ""},
    {"rtu_bad_crc", "COM1,115200,N,8,1", Corrupt(Rtu(kAddress, kModeReply), 1),
     "Ошибка контрольной суммы пакета", true},
    {"rtu_timeout", "COM1,115200,N,8,1", {}, "Таймаут приема пакета", true},
};

TEST_F(ClientOverFakeLine, ReadsRegistersOrNamesTheFailure) {
    for (const auto& c : kReplyCases) {
        SCOPED_TRACE(c.name);
        Open(c.settings);
        // With no answer queued the write gets silence, which is how the timeout cases are
        // scripted.
        if (!c.answer.empty()) {
            line->answers.push_back(c.answer);
        }
        const auto started = clock.monotonic;
        RegisterArray values(1);
        const int ok = client.ReadRegisters(kAddress, 518, 1, values);
        EXPECT_EQ(ok, c.error.empty() ? 1 : 0);
        // One client serves the whole table, so a good read that follows a failed case must also
        // leave no old error text behind.
        EXPECT_EQ(client.LastErrorText(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(values.Get(0), 0xABCD);
        } else {
            EXPECT_EQ(values.Get(0), 0) << "a failed read leaves the array alone";
        }
        // Only waiting for a reply that never comes costs the response timeout.
        EXPECT_EQ(clock.monotonic - started,
                  c.waitsOut ? ModbusClient::kResponseTimeout : std::chrono::milliseconds{0});
    }
}

// The settings decide the framing: in these tests E,7,2 goes with ASCII frames and N,8,1 with RTU
// frames.
constexpr const char* kAsciiLine = "COM1,115200,E,7,2";
constexpr const char* kRtuLine = "COM1,115200,N,8,1";
const std::string kTimeout = "Таймаут приема пакета";
const std::string kBadChecksum = "Ошибка контрольной суммы пакета";

// Line noise while the client waits: it must neither lose a good reply that follows nor be
// reported as anything but silence when no reply comes. Frames the recorder could have sent
// (its address and function, or another station's whole frame) are named as before.
const std::vector<AnswerCase> kNoiseCases = {
    {"ascii_stray_bytes", kAsciiLine, Joined(Text("\x00\xff#\n"), Ascii(kAddress, kModeReply)), ""},
    {"ascii_bad_hex_line", kAsciiLine, Joined(Text(":05zz\r\n"), Ascii(kAddress, kModeReply)), ""},
    {"ascii_odd_digits_line", kAsciiLine, Joined(Text(":05030\r\n"), Ascii(kAddress, kModeReply)),
     ""},
    {"ascii_overlong_line", kAsciiLine,
     Joined(Text(":" + std::string(600, '1') + "\r\n"), Ascii(kAddress, kModeReply)), ""},
    {"ascii_noise_breaks_into_a_frame", kAsciiLine,
     Joined(Text(":0503"), Ascii(kAddress, kModeReply)), ""},
    {"ascii_spoilt_frame_of_another_station", kAsciiLine,
     Joined(Corrupt(Ascii(kAddress + 1, kModeReply), 3), Ascii(kAddress, kModeReply)), ""},
    {"ascii_spoilt_reply_then_good", kAsciiLine,
     Joined(Corrupt(Ascii(kAddress, kModeReply), 3), Ascii(kAddress, kModeReply)), ""},
    {"ascii_noise_only", kAsciiLine, Text("\x00:05zz\r\n:05030\r\n#"), kTimeout, true},
    {"ascii_spoilt_frame_of_another_station_only", kAsciiLine,
     Corrupt(Ascii(kAddress + 1, kModeReply), 3), kTimeout, true},
    {"ascii_other_station_then_spoilt_reply", kAsciiLine,
     Joined(Ascii(kAddress + 1, kModeReply), Corrupt(Ascii(kAddress, kModeReply), 3)), kBadChecksum,
     true},
    {"rtu_stray_byte", kRtuLine, Joined({0x00}, Rtu(kAddress, kModeReply)), ""},
    {"rtu_stray_frame_start", kRtuLine, Joined({kAddress, 0x03}, Rtu(kAddress, kModeReply)), ""},
    {"rtu_stray_exception_start", kRtuLine, Joined({0xFF, 0x83}, Rtu(kAddress, kModeReply)), ""},
    {"rtu_burst", kRtuLine, Joined({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, Rtu(kAddress, kModeReply)),
     ""},
    {"rtu_spoilt_reply_then_good", kRtuLine,
     Joined(Corrupt(Rtu(kAddress, kModeReply), 1), Rtu(kAddress, kModeReply)), ""},
    {"rtu_stray_byte_then_exception", kRtuLine, Joined({0x42}, Rtu(kAddress, {0x83, 0x06})),
     "Modbus: Exeption 6"},
    {"rtu_noise_only", kRtuLine, {0x00, 0x11, 0x22, kAddress, 0x03, 0xFF}, kTimeout, true},
    {"rtu_stray_byte_then_spoilt_reply", kRtuLine,
     Joined({0x00}, Corrupt(Rtu(kAddress, kModeReply), 1)), kBadChecksum, true},
};

TEST_F(ClientOverFakeLine, LineNoiseIsNeitherAReplyNorAWrongOne) {
    for (const auto& c : kNoiseCases) {
        // Where the reads split the bytes must not matter. At 1 a frame arrives byte by byte; at
        // 16 a single read can hold the noise together with the beginning of the good frame, so
        // the client has to keep the bytes that follow the part it throws away.
        for (const std::size_t chunk : {1, 16}) {
            SCOPED_TRACE(c.name + " read " + std::to_string(chunk) + " bytes at a time");
            Open(c.settings);
            line->chunk = chunk;
            line->answers.push_back(c.answer);
            const auto started = clock.monotonic;
            RegisterArray values(1);
            EXPECT_EQ(client.ReadRegisters(kAddress, 518, 1, values), c.error.empty() ? 1 : 0);
            EXPECT_EQ(client.LastErrorText(), c.error);
            EXPECT_EQ(values.Get(0), c.error.empty() ? 0xABCD : 0);
            // Noise must not stretch the wait: bytes that lead to no reply still end in exactly
            // one response timeout, counted from the start of the call.
            EXPECT_EQ(clock.monotonic - started,
                      c.waitsOut ? ModbusClient::kResponseTimeout : std::chrono::milliseconds{0});
        }
    }
}

// No answers are queued, so these calls run into the timeout and their results are ignored; what
// counts is the frame each one wrote. Since a failed call leaves its array alone, the values set
// at the top are still there when the write is sent.
TEST_F(ClientOverFakeLine, SendsTheRequestFramesOfEachCall) {
    Open();
    RegisterArray one(1);
    RegisterArray two(2);
    two.Set(0, -1);  // written as its low 16 bits
    two.Set(1, 0x1234);
    Identification id{};
    client.ReadRegisters(kAddress, 518, 1, one);
    client.RegisterRequest(kAddress, kCodeReadRegisters, 690, 2, two);
    client.RegisterRequest(kAddress, kCodeWriteReadRegisters, 2, 2, two);
    client.RegisterRequest(kAddress, kCodeReadMeasurements, 2303, 1, one);
    client.Identify(kAddress, id);
    client.BlockRequest(kAddress, kCodeReadBlock, 0x100001, 0x8000, 2, two);
    client.BlockRequest(kAddress, kCodeWriteBlock, 0x30000, 0x1000, 1, one);
    ASSERT_EQ(line->written.size(), 7u);
    // Spelled out in full, so this frame does not depend on the encoder. Register 518 is 0x0206,
    // and the bytes 05 03 02 06 00 01 add up to 0x11, whose two's complement is the checksum EF.
    EXPECT_EQ(line->written[0], Text(":050302060001EF\r\n"));
    EXPECT_EQ(line->written[1], Ascii(kAddress, {0x03, 0x02, 0xB2, 0x00, 0x02}));
    // The one start and count serve for both halves of the request: read 2 registers from 2, write
    // 2 registers from 2, then 4 bytes of data, with -1 sent as FF FF.
    EXPECT_EQ(line->written[2], Ascii(kAddress, {0x17, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00,
                                                 0x02, 0x04, 0xFF, 0xFF, 0x12, 0x34}));
    EXPECT_EQ(line->written[3], Ascii(kAddress, {0x04, 0x08, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(line->written[4], Ascii(kAddress, {0x11}));
    EXPECT_EQ(line->written[5], Ascii(kAddress, {0x42, 0x00, 0x10, 0x00, 0x01, 0x80, 0x00, 0x02}));
    // The block number takes four bytes, the offset and the count two each. The data is zero
    // because the reads into this array got no answer.
    EXPECT_EQ(line->written[6],
              Ascii(kAddress, {0x41, 0x00, 0x03, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(ClientOverFakeLine, WriteReadLeavesTheRecordersAnswerInTheArray) {
    Open();
    line->answers.push_back(Ascii(kAddress, {0x17, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));
    RegisterArray pair(2);
    pair.Set(0, 1234);
    pair.Set(1, 5678);
    ASSERT_EQ(client.RegisterRequest(kAddress, kCodeWriteReadRegisters, 2, 2, pair), 1);
    // The values written are replaced by those in the reply, and Get returns them unsigned: FF FF
    // is 65535, not -1.
    EXPECT_EQ(pair.Get(0), 65535);
    EXPECT_EQ(pair.Get(1), 65535);
}

TEST_F(ClientOverFakeLine, IdentifiesWithSevenValues) {
    Open("COM1,115200,N,8,1");
    line->answers.push_back(
        Rtu(kAddress, {0x11, 26, 208, 0xFF, 0, 0, 0, 2, 0, 0, 0, 0, 0,    0,
                       0,    0,  0,   0,    0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x39}));
    Identification id{};
    ASSERT_EQ(client.Identify(kAddress, id), 1) << client.LastErrorText();
    // The 26 data bytes shrink to seven values. The first is the byte 208, the 2 comes from the
    // pair 00 02, and the last is the pair 30 39, which is 0x3039 = 12345. The byte 0xFF appears
    // in none of them.
    EXPECT_EQ(id, (Identification{208, 2, 0, 0, 0, 0, 12345}));
}

// A block read is checked by its data: 4 bytes fill 2 registers, the second being 0x8001. A block
// write is checked by the echo: the request names offset 0x1000 and the scripted answer 0x1100, so
// the call fails although the frame itself is sound.
TEST_F(ClientOverFakeLine, BlockCallsCheckTheRecordersAnswer) {
    Open();
    RegisterArray values(32);
    line->answers.push_back(Ascii(kAddress, {0x42, 0x04, 0x00, 0x07, 0x80, 0x01}));
    ASSERT_EQ(client.BlockRequest(kAddress, kCodeReadBlock, 0x100000, 0x8000, 2, values), 1);
    EXPECT_EQ(values.Get(0), 7);
    EXPECT_EQ(values.Get(1), 0x8001);

    // An echo of another offset means the block was not stored where asked.
    line->answers.push_back(Ascii(kAddress, {0x41, 0x00, 0x03, 0x00, 0x00, 0x11, 0x00, 0x02}));
    EXPECT_EQ(client.BlockRequest(kAddress, kCodeWriteBlock, 0x30000, 0x1000, 2, values), 0);
    EXPECT_EQ(client.LastErrorText(), "Неверный ответ устройства");
}

struct RefusedCase {
    std::string name;
    std::function<int(ModbusClient&, RegisterArray&)> call;
    std::string error;
};

// The calls get an array of two registers, which is why the error texts give the allowed count as
// 1 to 2. Texts show the offending number in decimal, so an offset of 0x10000 is reported as
// 65536.
const std::vector<RefusedCase> kRefused = {
    {"count_beyond_array",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(kAddress, 0, 3, a); },
     "Неверное количество регистров: 3 (допустимо от 1 до 2)"},
    {"count_zero",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(kAddress, 0, 0, a); },
     "Неверное количество регистров: 0 (допустимо от 1 до 2)"},
    {"write_beyond_array",
     [](ModbusClient& c, RegisterArray& a) {
         return c.RegisterRequest(kAddress, kCodeWriteReadRegisters, 2, 5, a);
     },
     "Неверное количество регистров: 5 (допустимо от 1 до 2)"},
    {"block_read_beyond_array",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, kCodeReadBlock, 0x100000, 0x8000, 32, a);
     },
     "Неверное количество регистров: 32 (допустимо от 1 до 2)"},
    {"unknown_register_code",
     [](ModbusClient& c, RegisterArray& a) { return c.RegisterRequest(kAddress, 19, 0, 1, a); },
     "Неизвестный код функции: 19"},
    {"unknown_block_code",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, 16, 0x30000, 0, 1, a);
     },
     "Неизвестный код функции: 16"},
    {"address_beyond_byte",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(300, 0, 1, a); },
     "Неверный Modbus адрес: 300 (допустимо от 1 до 255)"},
    {"broadcast_address",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(0, 0, 1, a); },
     "Неверный Modbus адрес: 0 (допустимо от 1 до 255)"},
    {"register_beyond_16_bits",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(kAddress, 70000, 1, a); },
     "Неверный адрес регистра или блока: 70000"},
    // Negative numbers would otherwise wrap into valid-looking 16- and 32-bit fields on the wire.
    {"negative_register",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(kAddress, -1, 1, a); },
     "Неверный адрес регистра или блока: -1"},
    {"negative_count",
     [](ModbusClient& c, RegisterArray& a) { return c.ReadRegisters(kAddress, 0, -1, a); },
     "Неверное количество регистров: -1 (допустимо от 1 до 2)"},
    {"write_read_register_beyond_16_bits",
     [](ModbusClient& c, RegisterArray& a) {
         // 65536 is the first register number beyond 16 bits; cut to its low 16 bits it would
         // address register 0.
         return c.RegisterRequest(kAddress, kCodeWriteReadRegisters, 65536, 1, a);
     },
     "Неверный адрес регистра или блока: 65536"},
    {"negative_block",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, kCodeReadBlock, -1, 0x8000, 1, a);
     },
     "Неверный адрес регистра или блока: -1"},
    {"negative_offset",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, kCodeWriteBlock, 0x30000, -2, 1, a);
     },
     "Неверный адрес регистра или блока: -2"},
    {"offset_beyond_16_bits",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, kCodeReadBlock, 0x100000, 0x10000, 1, a);
     },
     "Неверный адрес регистра или блока: 65536"},
    {"negative_block_count",
     [](ModbusClient& c, RegisterArray& a) {
         return c.BlockRequest(kAddress, kCodeWriteBlock, 0x30000, 0x1000, -5, a);
     },
     "Неверное количество регистров: -5 (допустимо от 1 до 2)"},
};

TEST_F(ClientOverFakeLine, RefusesCallsThatCannotFitBeforeSendingAnything) {
    Open();
    for (const auto& c : kRefused) {
        RegisterArray two(2);
        EXPECT_EQ(c.call(client, two), 0) << c.name;
        EXPECT_EQ(client.LastErrorText(), c.error) << c.name;
    }
    EXPECT_TRUE(line->written.empty());
}

// With room for 200 registers the array no longer sets the limit and the request does: 125 for a
// read, 121 for a write with read, 120 for a block write. Each call asks for one more than that.
// The smaller of the two limits is the one named in the error.
TEST_F(ClientOverFakeLine, CountsBeyondOneRequestAreRefusedEvenWithARoomyArray) {
    Open();
    RegisterArray big(200);
    EXPECT_EQ(client.ReadRegisters(kAddress, 0, 126, big), 0);
    EXPECT_EQ(client.LastErrorText(), "Неверное количество регистров: 126 (допустимо от 1 до 125)");
    EXPECT_EQ(client.RegisterRequest(kAddress, kCodeWriteReadRegisters, 0, 122, big), 0);
    EXPECT_EQ(client.LastErrorText(), "Неверное количество регистров: 122 (допустимо от 1 до 121)");
    EXPECT_EQ(client.BlockRequest(kAddress, kCodeWriteBlock, 0x30000, 0, 121, big), 0);
    EXPECT_EQ(client.LastErrorText(), "Неверное количество регистров: 121 (допустимо от 1 до 120)");
    EXPECT_TRUE(line->written.empty());
}

// Open is not called here, so no transport exists and line stays null.
TEST_F(ClientOverFakeLine, CallsWithoutAnOpenPortSayTheyHaveNone) {
    RegisterArray one(1);
    Identification id{};
    EXPECT_EQ(client.ReadRegisters(kAddress, 518, 1, one), 0);
    EXPECT_EQ(client.LastErrorText(), "Порт не открыт");
    EXPECT_EQ(client.Identify(kAddress, id), 0);
    EXPECT_EQ(client.LastErrorText(), "Порт не открыт");
}

TEST_F(ClientOverFakeLine, OpenPortRefusesMalformedSettingsAndPassesOnOpenerFailures) {
    EXPECT_EQ(client.OpenPort("COM1;115200"), 0);
    EXPECT_EQ(client.LastErrorText(),
              "Неверные параметры порта: \"COM1;115200\" (ожидается "
              "ПОРТ,СКОРОСТЬ,N|E|O,7|8,1|2)");

    ModbusClient refusing(
        clock,
        [](const LineSettings&, LinkError& error, std::vector<std::string>&) {
            // An opener reports failure by filling in the error and returning no transport; the
            // client builds its text from the port name and the system's reason given here.
            error = {LinkErrorCode::PortOpenFailed, 0, 0, "/dev/ttyS0", "Permission denied"};
            return std::unique_ptr<Transport>{};
        },
        trace);
    EXPECT_EQ(refusing.OpenPort("COM1,115200,E,7,2"), 0);
    EXPECT_EQ(refusing.LastErrorText(), "Не удалось открыть порт /dev/ttyS0: Permission denied");
    RegisterArray one(1);
    // A failed open leaves the client without a port, so the next call replaces the opener's error
    // with its own.
    EXPECT_EQ(refusing.ReadRegisters(kAddress, 518, 1, one), 0);
    EXPECT_EQ(refusing.LastErrorText(), "Порт не открыт");
}

TEST_F(ClientOverFakeLine, LineFailuresAreReportedNotWaitedOn) {
    Open();
    RegisterArray one(1);
    line->readFails = true;
    EXPECT_EQ(client.ReadRegisters(kAddress, 518, 1, one), 0);
    // rfind with position 0 tests for a prefix. What follows it is left unchecked, as it comes
    // from the error number and can differ between systems.
    EXPECT_EQ(client.LastErrorText().rfind("Ошибка обмена через порт: ", 0), 0u);
    line->writeError = EIO;
    EXPECT_EQ(client.ReadRegisters(kAddress, 518, 1, one), 0);
    EXPECT_EQ(client.LastErrorText().rfind("Ошибка обмена через порт: ", 0), 0u);
}

TEST_F(ClientOverFakeLine, TracesEveryFrameAtLevelThree) {
    Open();
    RegisterArray one(1);
    line->answers.push_back(Ascii(kAddress, kModeReply));
    client.ReadRegisters(kAddress, 518, 1, one);
    EXPECT_EQ(trace.str(), "");

    client.SetTrace(kTraceFrames);
    line->answers.push_back(Ascii(kAddress, kModeReply));
    client.ReadRegisters(kAddress, 518, 1, one);
    // The trace holds the second exchange alone, request before reply. The frame's CR and LF are
    // printed as the visible characters \r\n, and a real line break then ends each entry.
    EXPECT_EQ(trace.str(),
              "Modbus -> :050302060001EF\\r\\n\n"
              "Modbus <- :050302ABCD7E\\r\\n\n");
}

}  // namespace
}  // namespace tesmar
