/*
 * Turns logged event words into samples for one dips-page item. AddBlockEvents walks a block,
 * DecodeEvent splits each pair of words into kind and raw values, and EventLevelFor decides
 * whether the event counts for the item and converts its level.
 */
#include "tesmar/recorder/recorder_events.h"

#include <algorithm>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// A level word of 0x4ABE has the dip bit set and leaves 0xABE, so it is a dip of level 2750.
RecorderEvent DecodeEvent(std::uint16_t durationWord, std::uint16_t levelWord) {
    return {
        .overvoltage = (levelWord & kEventOvervoltageBit) != 0,
        .dip = (levelWord & kEventDipBit) != 0,
        .level = levelWord & kEventValueMask,
        // The kind bits of the duration word mean nothing to the wizard.
        .duration = durationWord & kEventValueMask,
    };
}

// Level 2750 is 110 V, a depth of 50 %; level 5500 is 220 V, a depth of 0.
double DipDepth(int level) {
    return (kEventNominalVolts - level * kEventVoltsPerUnit) / kEventNominalVolts * 100.0;
}

// Level 6600 is 264 V, a factor of 1.2.
double OvervoltageFactor(int level) {
    return level * kEventVoltsPerUnit / kEventNominalVolts;
}

double DurationMs(int duration) {
    return duration * kEventMillisecondsPerUnit;
}

std::optional<double> EventLevelFor(const RecorderEvent& event, int item) {
    if (item < kDipCount) {
        return event.dip ? std::optional(DipDepth(event.level)) : std::nullopt;
    }
    return event.overvoltage ? std::optional(OvervoltageFactor(event.level)) : std::nullopt;
}

void AddBlockEvents(std::span<const std::int32_t> block, int item, EventAccumulators into) {
    // Words past the eighth event are no events, whatever they hold.
    const std::size_t words = std::min(block.size(), std::size_t{kEventsPerBlock * kEventWords});
    // Testing w + 1 leaves out a last word without its partner, so a short or empty block is read
    // within its bounds.
    for (std::size_t w = 0; w + 1 < words; w += kEventWords) {
        const auto event = DecodeEvent(static_cast<std::uint16_t>(block[w]),
                                       static_cast<std::uint16_t>(block[w + 1]));
        // Both accumulators get a sample or neither does, so levels and durations stay paired.
        if (const auto level = EventLevelFor(event, item)) {
            into.level.AddSample(*level);
            into.duration.AddSample(DurationMs(event.duration));
        }
    }
}

}  // namespace tesmar
