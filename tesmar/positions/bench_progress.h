#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/positions/bench.h"
#include "tesmar/protocol/verification_in_progress.h"

namespace tesmar {

// One position of a bench as kept on disk: its settings, what it measured and typed in, and its
// part in the runs.
struct SavedPosition {
    PositionSettings settings;
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    PositionState state = PositionState::Running;
    std::string fault;
    int eventBlock = 0;
};

// A bench's verification as kept on disk while it goes on.
struct BenchInProgress {
    std::vector<SavedPosition> positions;  // in number order
    int page = 0;
    LocalTime started;
    std::optional<LocalTime> finishing;
};

// The file's text. A bench of one running recorder writes exactly the single verification's
// file (its line is the position's connection), so either program reads the other's; any other
// bench writes every position, each record in the record file's format.
std::string BenchProgressText(const Bench& bench, const ProgressMarks& marks);

// Reads either layout back (a single verification's file is a bench of one); RecordFileError
// names what is wrong, whatever the text holds. The positions always pass BenchProblems.
BenchInProgress ParseBenchProgress(std::string_view text);

// The settings a bench is built from to carry the saved one on.
std::vector<PositionSettings> SettingsOf(const BenchInProgress& saved);

// Takes every position's results, entries and state over into a bench built from SettingsOf().
// Nothing of the connection is carried (no login), as for a single verification.
void CarryOn(const BenchInProgress& saved, Bench& bench);

// Replaces the window's file with the bench as it is now, as a single verification is saved
// (aside, flushed, renamed over). A folder that cannot be written is reported once; the bench goes
// on in memory. True when written.
bool SaveBench(ProgressFile& file, const Bench& bench, const ProgressMarks& marks);

// At start: offers to carry on a bench left unfinished (a single verification's file is a bench
// of one, asked about as the single window asks), as ProgressFile::OfferToResume does: a file that
// cannot be read is named and kept aside, a refused one is kept aside, and the operator is told
// where. The bench to carry on, whose file becomes this window's.
std::optional<BenchInProgress> OfferBenchToResume(ProgressFile& file);

// `tesmar --resume FILE`: takes a bench (or a single verification, a bench of one) kept aside back
// into this window, as ProgressFile::TakeBack does. None when it cannot be read or another window
// works on it (the operator is told).
std::optional<BenchInProgress> TakeBenchBack(ProgressFile& file, const std::filesystem::path& path);

}  // namespace tesmar
