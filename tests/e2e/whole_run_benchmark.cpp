// Times one whole primary verification of all 26 signals: the real wizard, offscreen, against the
// recorder emulator over a pseudo-terminal, with the window timers a thousand times shorter than
// the waits they stand for. Prints the wall time, the peak memory and how much faster than a
// bench the run went. A report, not a test: nothing is asserted.

#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "tesmar/recorder/event_log_read.h"
#include "tesmar/recorder/measurement_run.h"
#include "tesmar/recorder/recording_start_time.h"
#include "tests/e2e/whole_verification.h"

namespace {

using namespace tesmar;
using Seconds = std::chrono::duration<double>;

// The waits the procedure prescribes on a bench: each triangle and star signal is one
// measurement run (its first tick, the settling after the scheme and voltage are written, and a
// tick for each reading); each dip or overvoltage waits for the recording's start minute at the
// latest, then gives the operator a minute before the log is read.
Seconds RealBenchDuration() {
    const auto tick = MeasurementRun::kTickInterval;
    const auto run = tick + MeasurementRun::kSettle + tick * MeasurementRun::kReadTicks;
    const auto event = std::chrono::seconds(kLatestRecordingStart) +
                       std::chrono::seconds(EventLogRead::kWaitSeconds);
    return kVoltageSignalCount * run + kEventSignalCount * event;
}

// Peak resident memory in MiB of this process, or of its waited-for children.
double PeakMebibytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);

    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    {
        testing::WizardSession session;
        outcome = testing::RunWholeVerification(session, {.kind = VerificationKind::Primary});
    }
    const Seconds wall = std::chrono::steady_clock::now() - start;
    if (!outcome.empty()) {
        std::fprintf(stderr, "the verification did not go through: %s\n", outcome.c_str());
        return 1;
    }
    const Seconds real = RealBenchDuration();
    std::printf("whole primary verification, %d signals\n", kSignalCount);
    std::printf("wall time:          %.2f s\n", wall.count());
    std::printf("peak memory:        %.1f MiB (wizard), %.1f MiB (emulator)\n",
                PeakMebibytes(RUSAGE_SELF), PeakMebibytes(RUSAGE_CHILDREN));
    std::printf("real bench waits:   %.0f s (%.1f min)\n", real.count(), real.count() / 60.0);
    std::printf("faster than bench:  %.0fx\n", real.count() / wall.count());
    return 0;
}
