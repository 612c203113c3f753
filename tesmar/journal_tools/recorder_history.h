#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// The protocol's check groups, as a recorder's history shows them.
enum class HistoryGroup {
    Deviation,
    Frequency,
    Unbalance,
    Harmonics,
    Dips,
    Overvoltages,
    Durations
};
inline constexpr int kHistoryGroupCount = 7;

// One verification of a recorder: for each group, the largest error of its tested signals as a
// share of the tolerance (1.0 is the limit); nothing for a group with nothing measured.
struct HistoryPoint {
    std::string entryId;
    LocalTime verifiedAt;
    Verdict verdict = Verdict::NoResult;
    std::array<std::optional<double>, kHistoryGroupCount> share{};
};

// The shares of one record file's text (a RecordFileError when it cannot be read).
std::array<std::optional<double>, kHistoryGroupCount> LargestShares(const std::string& record,
                                                                    VerificationKind kind);

// Every verification of the recorder, oldest first. A record that cannot be read gives a point
// without shares (it is still a verification that was made).
std::vector<HistoryPoint> RecorderHistory(const Journal& journal, int serialNumber);

}  // namespace tesmar
