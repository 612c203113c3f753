// Whether a shared line carries its positions: the characters of one tick's reads at the line's
// framing and speed, checked against frames the link really encodes and against hand counts.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tesmar/link/modbus_framing.h"
#include "tesmar/link/modbus_pdu.h"
#include "tesmar/positions/line_capacity.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {
namespace {

// LineSettings takes parity before data bits, the reverse of this function's parameters; the
// braces below put them in the right order.
LineSettings Line(int baud, int dataBits, Parity parity, int stopBits) {
    return {"COM1", baud, parity, dataBits, stopBits};
}

const LineSettings kAscii7E2 = Line(115200, 7, Parity::Even, 2);
const LineSettings kRtu8N1 = Line(115200, 8, Parity::None, 1);

// The characters on the wire of the largest block read and its answer, as the link frames them.
std::size_t EncodedCharacters(FramingKind kind) {
    // Gives 17 + 167 = 184 characters for ASCII and 8 + 83 = 91 for RTU. These come from really
    // encoding the frames, so the load formula is checked against the link and not against itself.
    const auto framing = MakeFraming(kind, PduDirection::Reply);
    ReadRegistersRequest read;
    read.function = kFunctionReadInputRegisters;
    read.start = static_cast<std::uint16_t>(kRegHarmonicsPhaseA);
    read.count = static_cast<std::uint16_t>(kHarmonicCount);
    RegistersReply answer;
    answer.function = kFunctionReadInputRegisters;
    // The values do not affect the length: a register takes four hex digits in ASCII and two bytes
    // in RTU, whatever it holds. Only their number matters.
    answer.values.assign(kHarmonicCount, 0xFFFF);
    const auto request = framing->Encode({1, EncodeRequest(read)});
    const auto reply = framing->Encode({1, EncodeReply(answer)});
    return request.size() + reply.size();
}

TEST(LineCapacityTest, CountsTheCharactersTheLinkSends) {
    EXPECT_EQ(static_cast<std::size_t>(MeasurementTickLoad(kAscii7E2, 1).characters),
              EncodedCharacters(FramingKind::Ascii));
    EXPECT_EQ(static_cast<std::size_t>(MeasurementTickLoad(kRtu8N1, 1).characters),
              EncodedCharacters(FramingKind::Rtu));
    // Seven data bits mean ASCII and eight mean RTU; the line settings have no separate field for
    // the framing.
    EXPECT_EQ(FramingOf(kAscii7E2), FramingKind::Ascii);
    EXPECT_EQ(FramingOf(kRtu8N1), FramingKind::Rtu);
    // A start bit, the data bits, a parity bit if there is one, and the stop bits: 1 + 7 + 1 + 2 =
    // 11, then 1 + 8 + 1 + 2 = 12, then 1 + 8 + 0 + 1 = 10.
    EXPECT_EQ(BitsPerCharacter(kAscii7E2), 11);
    EXPECT_EQ(BitsPerCharacter(Line(9600, 8, Parity::Even, 2)), 12);
    EXPECT_EQ(BitsPerCharacter(kRtu8N1), 10);
}

// Per position and tick, by hand: ASCII 7E2 sends 17 + 167 characters of 11 bits; RTU 8N1 sends
// 8 + 83 characters of 10 bits and 3.5 characters of silence before each frame (1.75 ms each
// above 19200 bit/s); the recorder answers in 100 ms. The most positions a tick of 1 s carries:
struct CapacityCase {
    const char* framing;
    int dataBits;
    Parity parity;
    int stopBits;
    int baud;
    // For ASCII at 9600: 184 x 11 = 2024 bits take 210833 µs, and the 100 ms answer time makes
    // 310833. For RTU at 9600: 910 bits and 70 bits' worth of silence take 102083 µs, which makes
    // 202083.
    long perPositionMicros;  // rounded to the microsecond
    // Whole positions only, rounded down: RTU at 9600 has room for 4.95 in a second and so carries
    // 4.
    int carried;
};

// Within each framing the speeds must stay in rising order, because the test of the slowest speed
// takes the first row that carries enough.
const CapacityCase kCapacity[] = {
    {"ascii", 7, Parity::Even, 2, 9600, 310833, 3},
    {"ascii", 7, Parity::Even, 2, 19200, 205417, 4},
    {"ascii", 7, Parity::Even, 2, 28800, 170278, 5},
    {"ascii", 7, Parity::Even, 2, 38400, 152708, 6},
    {"ascii", 7, Parity::Even, 2, 57600, 135139, 7},
    {"ascii", 7, Parity::Even, 2, 115200, 117569, 8},
    {"rtu", 8, Parity::None, 1, 9600, 202083, 4},
    {"rtu", 8, Parity::None, 1, 19200, 151042, 6},
    {"rtu", 8, Parity::None, 1, 28800, 135097, 7},
    {"rtu", 8, Parity::None, 1, 38400, 127198, 7},
    {"rtu", 8, Parity::None, 1, 57600, 119299, 8},
    {"rtu", 8, Parity::None, 1, 115200, 111399, 8},
};

TEST(LineCapacityTest, ALineCarriesAsManyPositionsAsATickHoldsReadsOf) {
    for (const CapacityCase& c : kCapacity) {
        SCOPED_TRACE(std::string(c.framing) + " " + std::to_string(c.baud));
        const LineSettings line = Line(c.baud, c.dataBits, c.parity, c.stopBits);
        const TickLoad one = MeasurementTickLoad(line, 1);
        EXPECT_NEAR(static_cast<double>(one.perPosition.count()), c.perPositionMicros, 1.0);
        EXPECT_EQ(PositionsCarried(line), c.carried);
        // Going up to 9 takes every row past its limit, the largest being 8, so both the fitting
        // and the refused side are checked each time.
        for (int positions = 1; positions <= 9; ++positions) {
            const TickLoad load = MeasurementTickLoad(line, positions);
            EXPECT_EQ(load.fits, positions <= c.carried) << positions << " positions";
            // Reads on one line follow each other, so the load grows in exact proportion, with the
            // answer time counted for every position.
            EXPECT_EQ(load.total, one.perPosition * positions);
            EXPECT_EQ(LineCapacityProblem(line, positions).has_value(), positions > c.carried);
        }
    }
}

TEST(LineCapacityTest, TheSlowestOfferedSpeedThatCarriesIsNamed) {
    for (int positions = 1; positions <= 9; ++positions) {
        SCOPED_TRACE(positions);
        const std::optional<int> speed =
            SpeedThatCarries(Line(9600, 7, Parity::Even, 2), positions);
        // Zero stands for no speed at all, matching value_or(0) below. Five positions give 28800,
        // the first ASCII row that carries five; nine match no row and stay at 0.
        int expected = 0;
        for (const CapacityCase& c : kCapacity) {
            if (std::string(c.framing) == "ascii" && c.carried >= positions && expected == 0) {
                expected = c.baud;
            }
        }
        EXPECT_EQ(speed.value_or(0), expected);
    }
}

TEST(LineCapacityTest, TheOperatorIsToldWhyAndWhatSpeedWouldDo) {
    const LineSettings slow = {"COM3", 9600, Parity::Even, 7, 2};
    // Eight need 8 x 0.310833 = 2.49 s at 9600. At 57600 they would still need 1.08 s, so 115200
    // is the first speed to name.
    EXPECT_EQ(LineCapacityProblem(slow, 8).value_or(""),
              "Линия COM3 не успевает за секунду опросить все места на ней (8) при скорости 9600 "
              "бит/с: нужно 2,49 с. Задайте скорость не ниже 115200 бит/с.");
    // Four need 1.24 s at 9600 but only 4 x 0.205417 = 0.82 s at 19200, so the advice is the next
    // speed up and not simply the fastest.
    EXPECT_EQ(LineCapacityProblem(slow, 4).value_or(""),
              "Линия COM3 не успевает за секунду опросить все места на ней (4) при скорости 9600 "
              "бит/с: нужно 1,24 с. Задайте скорость не ниже 19200 бит/с.");
    // No offered speed carries nine, so the text changes: the time quoted is the one at 115200, 9
    // x 0.117569 = 1.06 s, and the advice is to spread the positions over more lines.
    EXPECT_EQ(
        LineCapacityProblem(slow, 9).value_or(""),
        "Линия COM3 не успевает за секунду опросить все места на ней (9) даже при скорости "
        "115200 бит/с: нужно 1,06 с. Разнесите места по разным линиям, не больше 8 на линию.");
    // Three need 0.93 s, which still fits in the tick, so there is no message.
    EXPECT_FALSE(LineCapacityProblem(slow, 3));
}

}  // namespace
}  // namespace tesmar
