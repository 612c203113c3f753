#include "emulators/recorder/event_log.h"

#include <algorithm>
#include <cmath>

#include "tesmar/recorder/recorder_registers.h"

namespace emu {
namespace {

// What the recorder keeps in words 16..31 of an event block is none of the wizard's business;
// all ones there would read as dips and overvoltages far out of tolerance, so a reader that
// takes them for events shows at once.
constexpr std::uint16_t kBlockTrailerWord = 0xFFFF;

// Values beyond 14 bits are held at the top instead of spilling into the kind bits.
std::uint16_t FourteenBits(double units) {
    return static_cast<std::uint16_t>(
        std::lround(std::clamp(units, 0.0, static_cast<double>(tesmar::kEventValueMask))));
}

}  // namespace

void EventLog::Add(const VoltageEvent& event) {
    const std::uint16_t kind =
        event.kind == VoltageEvent::Kind::Dip ? tesmar::kEventDipBit : tesmar::kEventOvervoltageBit;
    words_.push_back(FourteenBits(event.durationMs / tesmar::kEventMillisecondsPerUnit));
    words_.push_back(kind | FourteenBits(event.volts / tesmar::kEventVoltsPerUnit));
}

std::optional<std::vector<std::uint16_t>> EventLog::Block(std::uint32_t n) const {
    // Eight events fill the first 16 words, unused events zero; the rest of the block is filler.
    constexpr std::size_t kWordsOfEvents = tesmar::kEventsPerBlock * tesmar::kEventWords;
    const std::size_t first = static_cast<std::size_t>(n) * kWordsOfEvents;
    if (first >= words_.size()) {
        return std::nullopt;
    }
    std::vector<std::uint16_t> block(tesmar::kEventLogBlockWords, kBlockTrailerWord);
    std::fill_n(block.begin(), kWordsOfEvents, 0);
    const std::size_t count = std::min(kWordsOfEvents, words_.size() - first);
    std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(first), count, block.begin());
    return block;
}

}  // namespace emu
