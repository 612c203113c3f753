/*
 * Collects the harmonic results of one nominal level from the record and writes them as table
 * rows. GroupHarmonicLevel fills the [phase][order] slots and sets `used` on those that matched;
 * AnyUsed and AppendHarmonicRows then read that flag, so a group has to be filled before it is
 * asked or printed. Level 1 is where the wording and the tolerance both switch from absolute to
 * relative.
 */
#include "tesmar/protocol/harmonic_levels.h"

#include <algorithm>

namespace tesmar {

bool HarmonicLevelGroup::AnyUsed() const {
    return std::ranges::any_of(phases, [](const auto& orders) {
        return std::ranges::any_of(orders, [](const Harmonic& h) { return h.used != 0; });
    });
}

HarmonicLevelGroup GroupHarmonicLevel(const VerificationRecord& record, double level,
                                      std::span<const int> signals) {
    HarmonicLevelGroup group;
    group.level = level;
    for (auto& orders : group.phases) {
        for (Harmonic& h : orders) {
            h.Init(level);
        }
    }
    for (const int signal : signals) {
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                const KU& measured = record.HarmonicAt(phase, signal, order);
                // Levels are copied from the programme, so exact comparison finds them.
                if (measured.nominal == level) {
                    // Several signals may carry the same level on the same order; they share this
                    // slot, and AddSample merges them.
                    Harmonic& h = group.phases[phase][order - kFirstHarmonicOrder];
                    h.used = 1;
                    h.AddSample(measured.extreme);
                }
            }
        }
    }
    return group;
}

const char* HarmonicErrorKind(double level) {
    return level < 1 ? "абсолютной" : "относительной";
}

const char* HarmonicErrorKindCapitalised(double level) {
    return level < 1 ? "Абсолютной" : "Относительной";
}

bool AppendHarmonicRows(CHtmlText& html, const HarmonicLevelGroup& group, double multiplier,
                        ToleranceStyle style) {
    bool passed = true;
    for (int i = 0; i < kHarmonicOrderCount; ++i) {
        if (group.phases[0][i].used == 0) {
            continue;
        }
        html.BeginRow()
            .AppendCell(9, 1, 1, "%d", i + kFirstHarmonicOrder)
            .AppendCell(9, 1, 1, "%.02f", group.level);
        for (const auto& phase : group.phases) {
            html.AppendCell(12, 1, 1, "%.03f", phase[i].extreme);
        }
        // Level 0.5 with multiplier 2 gives 0.05 * 2 = 0.1, level 1 gives 5 * 2 = 10. The limit of
        // 1 has to stay the same as in HarmonicErrorKind.
        const double tolerance = (group.level < 1 ? 0.05 : 5) * multiplier;
        html.AppendCell(10, 1, 1, "%s", ToleranceText(tolerance, style).c_str());
        for (const auto& phase : group.phases) {
            // Once false, `passed` stays false; the cell below is still written for each phase. A
            // group without rows returns true.
            passed = passed && phase[i].Passed(multiplier);
            html.AppendCell(12, 1, 1, "%s", ResultCell(phase[i], multiplier).c_str());
        }
        html.EndRow();
    }
    return passed;
}

}  // namespace tesmar
