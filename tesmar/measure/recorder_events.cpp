/*
 * Decodes the recorder's two-word events into physical values and feeds the matching ones to a
 * pair of accumulators. AddBlockEvents walks a register block, DecodeEvent splits each word pair,
 * and EventLevelFor decides whether the event suits the item and in which unit its level is
 * expressed.
 */
#include "tesmar/measure/recorder_events.h"

#include <algorithm>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {
namespace {

constexpr std::uint16_t kOvervoltageBit = 1u << 15;
constexpr std::uint16_t kDipBit = 1u << 14;
// One less than bit 14 sets the 14 bits below it, so values reach 16383.
constexpr std::uint16_t kValueBits = kDipBit - 1;  // bits 13..0
constexpr double kVoltsPerUnit = 0.04;
constexpr double kReferenceVolts = 220.0;
constexpr double kMsPerUnit = 10.0;

}  // namespace

RecorderEvent DecodeEvent(std::uint16_t durationWord, std::uint16_t levelWord) {
    return {
        .overvoltage = (levelWord & kOvervoltageBit) != 0,
        .dip = (levelWord & kDipBit) != 0,
        .level = levelWord & kValueBits,
        // The kind bits of the duration word mean nothing to the wizard.
        .duration = durationWord & kValueBits,
    };
}

double DipDepth(int level) {
    // Level 2750 is 110 V, a depth of 50 %; 5500 is 220 V, a depth of 0.
    return (kReferenceVolts - level * kVoltsPerUnit) / kReferenceVolts * 100.0;
}

double OvervoltageFactor(int level) {
    // Level 6875 is 275 V, a factor of 1.25.
    return level * kVoltsPerUnit / kReferenceVolts;
}

double DurationMs(int duration) {
    return duration * kMsPerUnit;
}

std::optional<double> EventLevelFor(const RecorderEvent& event, int item) {
    // Items below kDipCount are dips, the rest overvoltages; an event without the matching flag
    // gives nothing.
    if (item < kDipCount) {
        return event.dip ? std::optional(DipDepth(event.level)) : std::nullopt;
    }
    return event.overvoltage ? std::optional(OvervoltageFactor(event.level)) : std::nullopt;
}

void AddBlockEvents(std::span<const std::int32_t> block, int item, EventAccumulators into) {
    // Words past the eighth event are no events, whatever they hold.
    const std::size_t words = std::min(block.size(), std::size_t{kEventsPerBlock * kEventWords});
    // The w + 1 bound leaves out a last word that has no partner.
    for (std::size_t w = 0; w + 1 < words; w += kEventWords) {
        const auto event = DecodeEvent(static_cast<std::uint16_t>(block[w]),
                                       static_cast<std::uint16_t>(block[w + 1]));
        if (const auto level = EventLevelFor(event, item)) {
            // Level and duration are added together, so both accumulators cover the same events.
            into.level.AddSample(*level);
            into.duration.AddSample(DurationMs(event.duration));
        }
    }
}

}  // namespace tesmar
