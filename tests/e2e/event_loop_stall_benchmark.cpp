// How long the window's event loop goes without processing events during one whole primary
// verification against the recorder emulator, while the line is slowed for a stretch of signals
// and falls silent for a few seconds in the middle of a measurement. A timer of the window's
// thread due every millisecond measures each gap. The waits of the procedure are shortened as
// in the whole-run benchmark; the line's latency and silence are real. A report, not a test.

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/e2e/whole_verification.h"

namespace {

using namespace tesmar;
using Steady = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The longest gap between two expiries of a timer due every millisecond, apart for the final
// page, where Finish writes the protocols on the window's thread.
class StallProbe {
public:
    explicit StallProbe(const testing::WizardSession& session) : session_(session) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Expired(); });
        last_ = Steady::now();
        timer_.start();
    }
    Milliseconds BeforeCompletion() const { return beforeCompletion_; }
    int WorstPage() const { return worstPage_; }
    Milliseconds OnCompletion() const { return onCompletion_; }

    // The gap up to now, as if the timer expired: Finish's own gap ends no expiry.
    void Expired() {
        const auto now = Steady::now();
        const Milliseconds gap = now - last_;
        last_ = now;
        const bool completion = session_.sheet && session_.sheet->CurrentIndex() == kCompletionPage;
        if (completion) {
            onCompletion_ = std::max(onCompletion_, gap);
        } else if (gap > beforeCompletion_) {
            beforeCompletion_ = gap;
            worstPage_ = session_.sheet ? session_.sheet->CurrentIndex() : -1;
        }
    }

private:
    const testing::WizardSession& session_;
    QTimer timer_;
    Steady::time_point last_;
    Milliseconds beforeCompletion_{0};
    int worstPage_ = -1;
    Milliseconds onCompletion_{0};
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);

    // Signals by index: triangle 1-3 over a line with 150 ms latency, a 3 s silence in the
    // middle of the fifth signal's readings (each request then waits for its full timeout).
    const testing::WholeVerification plan{
        .kind = VerificationKind::Primary,
        .midRun = {{0, {"latency 150"}}, {3, {"latency 0"}}, {4, {"fault silence 3s"}}},
    };
    const auto start = Steady::now();
    std::string outcome;
    Milliseconds beforeCompletion{0};
    Milliseconds onCompletion{0};
    int worstPage = -1;
    {
        testing::WizardSession session;
        StallProbe probe(session);
        outcome = testing::RunWholeVerification(session, plan);
        probe.Expired();
        worstPage = probe.WorstPage();
        beforeCompletion = probe.BeforeCompletion();
        onCompletion = probe.OnCompletion();
    }
    const std::chrono::duration<double> wall = Steady::now() - start;
    if (!outcome.empty()) {
        std::fprintf(stderr, "the verification did not go through: %s\n", outcome.c_str());
        return 1;
    }
    std::printf("whole primary verification, slowed and silent line, %d signals\n", kSignalCount);
    std::printf("wall time:                          %.1f s\n", wall.count());
    std::printf("longest event-loop stall, run:      %.1f ms on page %d (goal: at most 50 ms)\n",
                beforeCompletion.count(), worstPage);
    std::printf("longest event-loop stall, Finish:   %.1f ms (protocols written)\n",
                onCompletion.count());
    // The window's one figure: run and Finish alike, against one frame.
    std::printf("longest event-loop stall, all:      %.1f ms (goal: at most 16 ms, one frame)\n",
                std::max(beforeCompletion, onCompletion).count());
    return 0;
}
