/*
 * Works out whether a serial line can read one block from each of its positions within one
 * measurement tick. Line settings give the framing and bits per character, these give the time of
 * one exchange, and MeasurementTickLoad multiplies that by the number of positions and compares it
 * with the tick. The other checks repeat this calculation at different speeds, and
 * LineCapacityProblem turns a failed one into advice for the operator.
 */
#include "tesmar/positions/line_capacity.h"

#include <algorithm>
#include <cstdio>

#include "tesmar/recorder/measurement_run.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

namespace {

constexpr int kAddressBytes = 1;
constexpr int kLrcBytes = 1;
constexpr int kCrcBytes = 2;
// ':' before, CR LF after.
constexpr int kAsciiMarks = 3;
// A read of input registers: function, first register, count; its answer: function, byte
// count, two bytes a register.
constexpr int kReadRequestPdu = 5;
// Ten registers make 2 + 20 = 22 bytes.
constexpr int ReadReplyPdu(int registers) {
    return 2 + 2 * registers;
}
// RTU frames are told apart by 3.5 characters of silence; above 19200 bit/s the line keeps a
// fixed 1.75 ms instead.
constexpr int kFixedSilenceAbove = 19200;
constexpr std::chrono::microseconds kFixedSilence{1750};

// Rounds to the nearest microsecond: 96 characters of 10 bits at 9600 bit/s take 100000. A speed
// of zero or less is counted as 1, which avoids dividing by zero.
std::chrono::microseconds CharactersTime(double characters, const LineSettings& line) {
    const double seconds = characters * BitsPerCharacter(line) / std::max(line.baud, 1);
    return std::chrono::microseconds(static_cast<long long>(seconds * 1e6 + 0.5));
}

// At 9600 bit/s with 10 bits a character, 3.5 characters last 3646 microseconds. Exactly 19200
// still takes this path.
std::chrono::microseconds RtuSilence(const LineSettings& line) {
    if (line.baud > kFixedSilenceAbove) {
        return kFixedSilence;
    }
    return CharactersTime(3.5, line);
}

// Seconds with two decimals and a decimal comma, as the operator reads them.
std::string SecondsText(std::chrono::microseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(time.count()) / 1e6);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

// Each pattern must take its arguments in this order and with these types: %s, %d, %d, %s, %d. A
// mismatch is undefined behaviour. Text beyond the buffer is cut off.
std::string CapacityText(const char* pattern, const std::string& port, int positions, int speed,
                         const std::string& seconds, int last) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, port.c_str(), positions, speed, seconds.c_str(),
                  last);
    return text;
}

}  // namespace

FramingKind FramingOf(const LineSettings& line) {
    return line.dataBits == 7 ? FramingKind::Ascii : FramingKind::Rtu;
}

// 8 data bits without parity and 7 with parity, each with one stop bit, both make 10.
int BitsPerCharacter(const LineSettings& line) {
    return 1 + line.dataBits + (line.parity == Parity::None ? 0 : 1) + line.stopBits;
}

// A 5-byte PDU takes 3 + 2 * (1 + 5 + 1) = 17 characters in ASCII, where each byte becomes two hex
// digits but the marks do not, and 1 + 5 + 2 = 8 in RTU.
int FrameCharacters(FramingKind framing, int pduBytes) {
    if (framing == FramingKind::Ascii) {
        return kAsciiMarks + 2 * (kAddressBytes + pduBytes + kLrcBytes);
    }
    return kAddressBytes + pduBytes + kCrcBytes;
}

std::chrono::microseconds ExchangeDuration(const LineSettings& line, int requestPduBytes,
                                           int replyPduBytes) {
    const FramingKind framing = FramingOf(line);
    const int characters =
        FrameCharacters(framing, requestPduBytes) + FrameCharacters(framing, replyPduBytes);
    std::chrono::microseconds time = CharactersTime(characters, line) + kRecorderAnswerTime;
    // ASCII needs no silence, since ':' marks where a frame starts. For PDUs of 5 and 22 bytes in
    // RTU at 9600 bit/s and 10 bits a character, 33 characters take 34375 microseconds, the answer
    // 100000 and the two silences 7292: 141667 in all.
    if (framing == FramingKind::Rtu) {
        time += 2 * RtuSilence(line);
    }
    return time;
}

TickLoad MeasurementTickLoad(const LineSettings& line, int positions) {
    const int registers = std::max(kHarmonicCount, kMainBlockCount);
    const FramingKind framing = FramingOf(line);
    TickLoad load;
    load.positions = positions;
    load.characters = FrameCharacters(framing, kReadRequestPdu) +
                      FrameCharacters(framing, ReadReplyPdu(registers));
    load.perPosition = ExchangeDuration(line, kReadRequestPdu, ReadReplyPdu(registers));
    // A negative count loads the line like zero, which fits; a total exactly equal to the tick
    // fits too.
    load.total = load.perPosition * std::max(positions, 0);
    load.fits = load.total <= MeasurementRun::kTickInterval;
    return load;
}

std::optional<int> SpeedThatCarries(const LineSettings& line, int positions) {
    // The first speed that fits is the slowest only because kLineSpeeds is in ascending order.
    // Data bits are copied unchanged, so the framing stays the same at each speed tried.
    for (const int speed : kLineSpeeds) {
        LineSettings faster = line;
        faster.baud = speed;
        if (MeasurementTickLoad(faster, positions).fits) {
            return speed;
        }
    }
    return std::nullopt;
}

int PositionsCarried(const LineSettings& line) {
    const TickLoad one = MeasurementTickLoad(line, 1);
    // The division drops the remainder, so a position that fits only partly is not counted. The
    // divisor cannot be zero, as each exchange includes kRecorderAnswerTime.
    return static_cast<int>(std::chrono::microseconds(MeasurementRun::kTickInterval) /
                            one.perPosition);
}

std::optional<std::string> LineCapacityProblem(const LineSettings& line, int positions) {
    const TickLoad load = MeasurementTickLoad(line, positions);
    if (load.fits) {
        return std::nullopt;
    }
    // This is the time at the line's present speed; the last message works it out again at the
    // fastest speed, so that its figures belong together.
    const std::string seconds = SecondsText(load.total);
    if (const std::optional<int> speed = SpeedThatCarries(line, positions)) {
        return CapacityText(
            "Линия %s не успевает за секунду опросить все места на ней (%d) при скорости %d "
            "бит/с: нужно %s с. Задайте скорость не ниже %d бит/с.",
            line.port, positions, line.baud, seconds, *speed);
    }
    LineSettings fastest = line;
    fastest.baud = kLineSpeeds[std::size(kLineSpeeds) - 1];
    return CapacityText(
        "Линия %s не успевает за секунду опросить все места на ней (%d) даже при скорости %d "
        "бит/с: нужно %s с. Разнесите места по разным линиям, не больше %d на линию.",
        line.port, positions, fastest.baud,
        SecondsText(MeasurementTickLoad(fastest, positions).total), PositionsCarried(fastest));
}

}  // namespace tesmar
