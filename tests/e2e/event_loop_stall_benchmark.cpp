// How long the window's event loop goes without processing events during one whole primary
// verification against the recorder emulator, kept on disk as the program keeps it (every change
// saved, the interim protocol after each run), while the line is slowed for a stretch of signals
// and falls silent for a few seconds in the middle of a measurement. A timer of the window's
// thread due every millisecond measures each gap, and the processor time the window's thread
// spent in it (its own work, without the time it waited for a core). The waits of the procedure
// are shortened as in the whole-run benchmark; the line's latency and silence are real. A report,
// not a test.

#include <time.h>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/e2e/whole_verification.h"

namespace {

using namespace tesmar;
using Steady = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The processor time this thread has used.
Milliseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Milliseconds(static_cast<double>(now.tv_sec) * 1e3 +
                        static_cast<double>(now.tv_nsec) / 1e6);
}

// The longest gap between two expiries of a timer due every millisecond, during the run (up to
// the press of Finish) and during Finish (from its press until the wizard has closed); and the
// most processor time the window's thread used within one gap of each.
class StallProbe {
public:
    explicit StallProbe(const testing::WizardSession& session) : session_(session) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Expired(); });
        // The gap up to the press is the run's; Finish's begins with it.
        QObject::connect(session.sheet->FinishButton(), &QPushButton::pressed, [this] {
            Expired();
            finishing_ = true;
        });
        pageAtLast_ = session.sheet->CurrentIndex();
        last_ = Steady::now();
        lastTime_ = ThreadTime();
        timer_.start();
    }
    Milliseconds Run() const { return run_; }
    int WorstPage() const { return worstPage_; }
    Milliseconds Finish() const { return finish_; }
    Milliseconds BusyInRun() const { return busyInRun_; }
    Milliseconds BusyInFinish() const { return busyInFinish_; }
    // The gaps in which the window's thread itself worked longest: its time, the gap, the page
    // (-1: Finish).
    struct Busy {
        Milliseconds own;
        Milliseconds gap;
        int page;
        int from;  // the page at the gap's start: another one when the gap changed pages
    };
    std::vector<Busy> Busiest() const {
        std::vector<Busy> busiest = busiest_;
        std::sort(busiest.begin(), busiest.end(),
                  [](const Busy& a, const Busy& b) { return a.own > b.own; });
        return busiest;
    }

    // The gap up to now, as if the timer expired.
    void Expired() {
        const auto now = Steady::now();
        const Milliseconds gap = now - last_;
        last_ = now;
        const Milliseconds time = ThreadTime();
        const Milliseconds busy = time - lastTime_;
        lastTime_ = time;
        const int page = session_.sheet ? session_.sheet->CurrentIndex() : -1;
        if (busy.count() >= 8.0) {
            busiest_.push_back({busy, gap, finishing_ ? -1 : page, pageAtLast_});
        }
        pageAtLast_ = page;
        if (finishing_) {
            finish_ = std::max(finish_, gap);
            busyInFinish_ = std::max(busyInFinish_, busy);
            return;
        }
        busyInRun_ = std::max(busyInRun_, busy);
        if (gap > run_) {
            run_ = gap;
            worstPage_ = session_.sheet ? session_.sheet->CurrentIndex() : -1;
        }
    }

private:
    const testing::WizardSession& session_;
    QTimer timer_;
    Steady::time_point last_;
    Milliseconds lastTime_{0};
    bool finishing_ = false;
    Milliseconds run_{0};
    int worstPage_ = -1;
    Milliseconds finish_{0};
    Milliseconds busyInRun_{0};
    Milliseconds busyInFinish_{0};
    std::vector<Busy> busiest_;
    int pageAtLast_ = -1;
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
    Milliseconds run{0};
    Milliseconds finish{0};
    Milliseconds busyInRun{0};
    Milliseconds busyInFinish{0};
    int worstPage = -1;
    std::vector<StallProbe::Busy> busiest;
    // The verification kept on disk and its protocols, each in a folder of their own.
    QTemporaryDir kept;
    const std::filesystem::path keptFolder(kept.path().toStdString());
    std::filesystem::create_directories(keptFolder / "protocols");
    {
        testing::WizardSession session(
            {}, {}, testing::KeptVerification{keptFolder / "data", keptFolder / "protocols"});
        StallProbe probe(session);
        outcome = testing::RunWholeVerification(session, plan);
        probe.Expired();
        worstPage = probe.WorstPage();
        run = probe.Run();
        finish = probe.Finish();
        busyInRun = probe.BusyInRun();
        busyInFinish = probe.BusyInFinish();
        busiest = probe.Busiest();
    }
    const std::chrono::duration<double> wall = Steady::now() - start;
    if (!outcome.empty()) {
        std::fprintf(stderr, "the verification did not go through: %s\n", outcome.c_str());
        return 1;
    }
    std::printf("whole primary verification, slowed and silent line, %d signals, kept on disk\n",
                kSignalCount);
    std::printf("wall time:                          %.1f s\n", wall.count());
    std::printf("longest event-loop stall, run:      %.1f ms on page %d (goal: at most 50 ms)\n",
                run.count(), worstPage);
    std::printf("longest event-loop stall, Finish:   %.1f ms (files and journal written away)\n",
                finish.count());
    // The window's one figure: run and Finish alike, against one frame.
    std::printf("longest event-loop stall, all:      %.1f ms (goal: at most 16 ms, one frame)\n",
                std::max(run, finish).count());
    // On a machine whose cores are taken by others, a gap also holds the time the window's
    // thread waited for a core; its own processor time within a gap does not.
    std::printf("window's own time in a gap, run:    %.1f ms\n", busyInRun.count());
    std::printf("window's own time in a gap, Finish: %.1f ms\n", busyInFinish.count());
    for (std::size_t at = 0; at < std::min<std::size_t>(busiest.size(), 8); ++at) {
        const StallProbe::Busy& b = busiest[at];
        if (b.page < 0) {
            std::printf("  own %.1f ms in a gap of %.1f ms, Finish\n", b.own.count(),
                        b.gap.count());
        } else if (b.page != b.from) {
            std::printf("  own %.1f ms in a gap of %.1f ms, page %d to page %d\n", b.own.count(),
                        b.gap.count(), b.from, b.page);
        } else {
            std::printf("  own %.1f ms in a gap of %.1f ms, on page %d\n", b.own.count(),
                        b.gap.count(), b.page);
        }
    }
    return 0;
}
