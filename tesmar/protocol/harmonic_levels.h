#pragma once

#include <array>
#include <span>

#include "tesmar/core/verification_record.h"
#include "tesmar/measure/accumulators.h"
#include "tesmar/protocol/html_text.h"
#include "tesmar/protocol/result_cell.h"

namespace tesmar {

// The harmonic results of one nominal level: per phase and order, the value farthest from the
// level among the given signals whose programme puts that level on that order.
struct HarmonicLevelGroup {
    double level = 0.0;
    std::array<std::array<Harmonic, kHarmonicOrderCount>, kPhaseCount> phases;  // [phase][n - 2]

    // Nothing to report for this level when no phase of any order matched.
    bool AnyUsed() const;
};

HarmonicLevelGroup GroupHarmonicLevel(const VerificationRecord& record, double level,
                                      std::span<const int> signals);

// "абсолютной" below 1 %, "относительной" from 1 % on, as the tolerance of the level is.
const char* HarmonicErrorKind(double level);
const char* HarmonicErrorKindCapitalised(double level);

// The data rows of a level table: one per order that phase A matched, tolerances scaled by
// `multiplier`. Returns whether every result in them passed, as their highlighting shows.
bool AppendHarmonicRows(CHtmlText& html, const HarmonicLevelGroup& group, double multiplier,
                        ToleranceStyle style);

}  // namespace tesmar
