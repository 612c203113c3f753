// The cost of one save of the verification in progress, for a record with every signal measured:
// the text written, flushed to disk and renamed over the previous file.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tests/support/fake_seams.h"
#include "tests/tesmar/protocol/temp_folder.h"

// Times each save on its own so that the median and the slowest can be reported, then times the
// text building as a second series. Subtracting the text time from the mean save gives roughly
// what the disk work costs. The exit status is 1 when a save put up a prompt, because the timings
// then include a reported problem.
int main() {
    using namespace tesmar;
    using Clock = std::chrono::steady_clock;
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    for (const SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
        states.SetShown(page);
    }
    // Every quantity of every signal measured, as after a whole primary verification.
    for (int signal = 0; signal < kSignalCount; ++signal) {
        states.SetState(signal, SignalState::Passed);
        // Voltage signals come first in the numbering. From kVoltageSignalCount on, a signal has
        // just an event level and a duration here, so the loop moves on before it reaches the
        // voltage arrays.
        if (signal >= kVoltageSignalCount) {
            record.EventLevel(signal).AddSample(record.EventLevel(signal).nominal);
            record.EventDuration(signal).AddSample(record.EventDuration(signal).nominal);
            continue;
        }
        record.frequency[signal].AddSample(50.0);
        record.k0u[signal].AddSample(0.1);
        record.k2u[signal].AddSample(0.1);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            record.deviation[phase][signal].AddSample(0.05);
            for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
                record.HarmonicAt(phase, signal, order).AddSample(0.25);
            }
        }
    }
    for (auto& row : steps.instruments) {
        row = {"Калибратор Ресурс-К2М зав.№ 123456", "01.02.2026, свидетельство № 0123", "1 год"};
    }

    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    // This clock feeds the code under test; the measured durations come from steady_clock.
    testing::FakeClock clock;
    ProgressFile file(home.path() / "tesmar", prompts, clock);
    constexpr int kSaves = 200;
    std::vector<double> millis;
    for (int i = 0; i < kSaves; ++i) {
        const auto start = Clock::now();
        file.Save(record, states, steps, kInstrumentsPage, clock.Now());
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Same arguments as the saves, but timed as one span and divided by kSaves, so this figure is
    // a mean without a median or a slowest run.
    const auto textStart = Clock::now();
    for (int i = 0; i < kSaves; ++i) {
        (void)ProgressFileText(record, states, steps, kInstrumentsPage, clock.Now());
    }
    const double textMillis =
        std::chrono::duration<double, std::milli>(Clock::now() - textStart).count() / kSaves;
    // Sorting serves the two figures read by position: back() is the slowest, and with 200 entries
    // index 100 is the upper of the two middle ones.
    std::sort(millis.begin(), millis.end());
    double total = 0;
    for (const double m : millis) {
        total += m;
    }
    std::printf("one save of the verification in progress, every signal measured (%d saves)\n",
                kSaves);
    // file_size throws if the saves left no file, so the run cannot end with a made-up size.
    std::printf("bytes:          %ju\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(file.Path())));
    std::printf("text alone:     %.2f ms\n", textMillis);
    std::printf("save, mean:     %.2f ms\n", total / kSaves);
    std::printf("save, median:   %.2f ms\n", millis[millis.size() / 2]);
    std::printf("save, slowest:  %.2f ms\n", millis.back());
    std::printf("saves reported: %zu\n", prompts.shown.size());
    return prompts.shown.empty() ? 0 : 1;
}
