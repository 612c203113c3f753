#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tesmar/measure/value_base.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

// One logged dip or overvoltage. An event may carry both kind bits; it then counts for either.
struct RecorderEvent {
    bool overvoltage = false;
    bool dip = false;
    int level = 0;     // 0.04 V units: residual voltage of a dip, maximum of an overvoltage
    int duration = 0;  // 10 ms units
};

RecorderEvent DecodeEvent(std::uint16_t durationWord, std::uint16_t levelWord);

// Depth of a dip, % of 220 V, from its residual voltage word.
double DipDepth(int level);
// Factor of an overvoltage, ratio to 220 V, from its maximum voltage word.
double OvervoltageFactor(int level);
double DurationMs(int duration);

// What an event tells dips-page item 0..7: the depth for a dip item (0..4), the factor for an
// overvoltage item (5..7), nothing when the event is not of the item's kind.
std::optional<double> EventLevelFor(const RecorderEvent& event, int item);

// The two accumulators a dips-page item is judged by.
struct EventAccumulators {
    ValueBase& level;
    ValueBase& duration;
};

// Gives every event of one log block (its first eight) that is of the item's kind to its
// accumulators.
void AddBlockEvents(std::span<const std::int32_t> block, int item, EventAccumulators into);

}  // namespace tesmar
