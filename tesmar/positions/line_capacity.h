#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tesmar/link/line_settings.h"
#include "tesmar/link/modbus_framing.h"

namespace tesmar {

// The speeds the connection page offers, slowest first.
inline constexpr int kLineSpeeds[] = {9600, 19200, 28800, 38400, 57600, 115200};

// How long the recorder takes to turn a request into its answer, beyond the characters on the
// wire. The recorder is asked again 100 ms after a busy answer, so an answer is expected within
// that pause; the whole of it is allowed, which keeps the capacity check on the safe side.
inline constexpr std::chrono::microseconds kRecorderAnswerTime{100'000};

// 7 data bits carry Modbus ASCII, 8 carry RTU.
FramingKind FramingOf(const LineSettings& line);
// Start bit, data bits, parity bit if any, stop bits.
int BitsPerCharacter(const LineSettings& line);
// Characters of one frame carrying a PDU of `pduBytes` (address and checksum added; ASCII as hex
// between ':' and CR LF).
int FrameCharacters(FramingKind framing, int pduBytes);
// One request and its answer on the line: both frames, RTU's silent interval before each, and
// the recorder's answer time.
std::chrono::microseconds ExchangeDuration(const LineSettings& line, int requestPduBytes,
                                           int replyPduBytes);

// What one tick of a measurement run asks of a line: one block read per position on it, the
// largest block (a phase's harmonics) for each, one after another.
struct TickLoad {
    int positions = 0;
    int characters = 0;  // one position's request and answer
    std::chrono::microseconds perPosition{0};
    std::chrono::microseconds total{0};
    // Every position's read fits in the tick, so no tick waits for the line.
    bool fits = false;
};
TickLoad MeasurementTickLoad(const LineSettings& line, int positions);

// The slowest of the offered speeds at which the line carries its positions; none when even the
// fastest does not.
std::optional<int> SpeedThatCarries(const LineSettings& line, int positions);
// The most positions the line carries at its speed.
int PositionsCarried(const LineSettings& line);

// The operator's text when the line cannot carry its positions: why, and what speed would do
// (or how many positions a line takes at the fastest). None when it can.
std::optional<std::string> LineCapacityProblem(const LineSettings& line, int positions);

}  // namespace tesmar
