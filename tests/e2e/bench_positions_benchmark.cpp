// Times the bench of several positions against the recorder emulator over pseudo-terminals: the
// bench's connection and the measurement runs of all 18 triangle and star signals of a primary
// verification, over half of its prescribed waits, each position driven by its own
// ProcedureRunner over the worker thread of its line, the window timers a thousand times shorter
// than the waits they stand for. The clock setting, the dips and overvoltages and Finish are not
// in it: their bench versions are not built yet.
//
// Three configurations, each in a process of its own so that its peak memory is its own:
//   one    1 position
//   lines  8 positions, each on a line of its own
//   bus    8 positions at addresses 1..8 on one 115200-baud line
// Without an argument the program runs itself once for each and prints their figures and the
// ratios of the 8-position benches to one position. A report, not a test: nothing is asserted.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/link/modbus_client.h"
#include "tesmar/positions/bench.h"
#include "tesmar/positions/bench_run.h"
#include "tesmar/positions/line_capacity.h"
#include "tesmar/recorder/measurement_run.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/e2e/wizard_session.h"
#include "tests/support/fake_seams.h"

namespace {

using namespace tesmar;
using Seconds = std::chrono::duration<double>;

struct Configuration {
    const char* name;
    const char* title;
    int positions;
    bool bus;
};

constexpr Configuration kConfigurations[] = {
    {"one", "1 position", 1, false},
    {"lines", "8 positions on 8 lines", 8, false},
    {"bus", "8 positions on one 115200-baud bus", 8, true},
};

// Peak resident memory in MiB of this process, or of its waited-for children.
double PeakMebibytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double ToSeconds(std::chrono::microseconds time) {
    return Seconds(time).count();
}

// A line's client as the program has one: its own trace, which nobody reads here.
struct LineClient {
    explicit LineClient(Clock& clock) : trace("/dev/null"), client(clock, trace) {}
    std::ofstream trace;
    ModbusClient client;
};

// Every position's run on a ProcedureRunner of its own, side by side, until all have ended.
// False when they have not within `limit` of real time.
bool Drive(BenchRun& run, const Clock& clock, std::chrono::milliseconds limit) {
    std::vector<std::unique_ptr<ProcedureRunner>> runners;
    QEventLoop loop;
    for (PositionRun* each : run.Runs()) {
        runners.push_back(std::make_unique<ProcedureRunner>(clock));
        QObject::connect(runners.back().get(), &ProcedureRunner::finished,
                         [&run, &loop, each](bool succeeded) {
                             run.Ended(*each, succeeded);
                             if (run.Finished()) {
                                 loop.quit();
                             }
                         });
    }
    for (std::size_t i = 0; i < runners.size(); ++i) {
        runners[i]->Run(*run.Runs()[i]);
    }
    if (!run.Finished()) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return run.Finished();
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        all += (all.empty() ? "" : "; ") + text;
    }
    return all;
}

// Runs one configuration and prints its figures, the last line for the program's own reading.
int RunConfiguration(const Configuration& configuration) {
    const double memoryBefore = PeakMebibytes(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    const int n = configuration.positions;
    std::string failure;
    BenchTime connection;
    BenchTime measuring;
    int passed = 0;
    std::map<std::string, int> positionsOnLine;
    std::map<std::string, LineSettings> lines;
    {
        std::vector<std::string> options{"--framing", "ascii", "--address", "1"};
        if (n > 1) {
            options.insert(options.end(), {"--recorders", std::to_string(n)});
        }
        if (configuration.bus) {
            options.insert(options.end(), {"--bus", "--baud", "115200"});
        }
        emu::testing::EmulatorProcess emulator(options);
        if (!emulator.Started()) {
            std::fprintf(stderr, "the emulator did not start: %s\n", emulator.Output().c_str());
            return 1;
        }

        std::vector<PositionSettings> settings;
        for (int k = 1; k <= n; ++k) {
            const std::string port = configuration.bus ? emulator.Line() : emulator.Line(k);
            const std::string address = configuration.bus ? std::to_string(k) : "1";
            settings.push_back({k, {"115200", port, address}});
            ++positionsOnLine[port];
        }
        if (const auto problems = BenchProblems(settings); !problems.empty()) {
            std::fprintf(stderr, "the bench is refused: %s\n", Joined(problems).c_str());
            return 1;
        }
        for (const PositionSettings& s : settings) {
            lines.emplace(s.connection.comPort, LineOf(s.connection));
        }

        testing::CompressedClock clock;
        testing::ScriptedPrompts prompts;
        prompts.passwords.assign(n, testing::WizardSession::kPassword);
        // Clients before the bench: its lines' workers use them until they end.
        std::map<std::string, std::unique_ptr<LineClient>> clients;
        Bench bench(settings, prompts,
                    [&](const LineSettings& line) -> std::unique_ptr<RecorderLine> {
                        auto& client = clients[line.port];
                        client = std::make_unique<LineClient>(clock);
                        return std::make_unique<WorkerThreadLine>(client->client);
                    });

        const std::chrono::milliseconds limit = std::chrono::minutes(5);
        BenchRun connect(bench, clock, ConnectEach());
        if (!Drive(connect, clock, limit) ||
            connect.Succeeded().size() != static_cast<std::size_t>(n)) {
            failure = "the connection did not go through on every position";
        } else if (const auto problems = SerialNumberProblems(bench); !problems.empty()) {
            failure = Joined(problems);
        }
        connection = connect.Time();

        // Each run first brings its recorder to setup mode, as the page's run does; the bench
        // asks the operator's warning once, not per position, so a position switches without
        // asking. The emulator's recorders start in setup mode: the switch only reads the mode.
        const SetupModeMaker toSetupMode = [&clock](BenchPosition& position) {
            return std::make_unique<SetupModeSwitch>(
                position.Session(), clock,
                SetupModeSwitch::Options{.askConfirmation = false, .silent = false});
        };
        for (int signal = 0; signal < kVoltageSignalCount && failure.empty(); ++signal) {
            const SignalPlace place = PlaceOfSignal(signal);
            const MeasurementScheme& scheme =
                place.page == SignalPage::Triangle ? kTriangleMeasurement : kStarMeasurement;
            emulator.Control("signal " + std::to_string(signal + 1));
            BenchRun measure(bench, clock, MeasureEach(clock, scheme, signal, toSetupMode));
            if (!Drive(measure, clock, limit) ||
                measure.Succeeded().size() != static_cast<std::size_t>(n)) {
                failure = "the run of signal " + std::to_string(signal + 1) +
                          " did not go through on every position";
            }
            MarkMeasured(measure, bench, place.page, signal);
            const BenchTime time = measure.Time();
            measuring.waited += time.waited;
            measuring.onLine += time.onLine;
        }
        for (BenchPosition* position : bench.Positions()) {
            if (!position->Fault().empty()) {
                failure += (failure.empty() ? "" : "; ") + position->Fault();
            }
            for (int signal = 0; signal < kVoltageSignalCount; ++signal) {
                const SignalPlace place = PlaceOfSignal(signal);
                passed += position->states.ItemState(place.page, place.item) == SignalState::Passed;
            }
        }
    }
    const Seconds wall = std::chrono::steady_clock::now() - start;
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", configuration.title, failure.c_str());
        return 1;
    }

    const BenchTime total{connection.waited + measuring.waited,
                          connection.onLine + measuring.onLine};
    std::printf("%s: connection and %d triangle and star signals\n", configuration.title,
                kVoltageSignalCount);
    std::printf("  wall time:            %.2f s\n", wall.count());
    std::printf(
        "  peak memory:          %.1f MiB (bench; %.1f MiB before it), %.1f MiB (emulator)\n",
        PeakMebibytes(RUSAGE_SELF), memoryBefore, PeakMebibytes(RUSAGE_CHILDREN));
    std::printf("  bench time:           %.1f s (%.1f min): waits %.1f s, on the line %.3f s\n",
                ToSeconds(total.Total()), ToSeconds(total.Total()) / 60.0, ToSeconds(total.waited),
                ToSeconds(total.onLine));
    std::printf("    of it connection:   waits %.1f s, on the line %.3f s\n",
                ToSeconds(connection.waited), ToSeconds(connection.onLine));
    std::printf("  verdicts passed:      %d of %d\n", passed, n * kVoltageSignalCount);
    // A pseudo-terminal carries bytes at once whatever the speed, so the line time above is not
    // a wire's. What a wire would take, by the bench's capacity check: each read tick one read of
    // the largest block per position, answer time included. A position's read takes its own time
    // when the positions on a line keep out of each other's way, and at most the whole tick's
    // when it waits behind every other read of the tick.
    const int reads = kVoltageSignalCount * MeasurementRun::kReadTicks;
    std::chrono::microseconds wireAlone{0};
    std::chrono::microseconds wireAtMost{0};
    for (const auto& [port, line] : lines) {
        const TickLoad load = MeasurementTickLoad(line, positionsOnLine[port]);
        std::printf(
            "  modelled wire, a tick: %.1f ms a position, %.1f ms for the %d on the line at %d "
            "bit/s (%s the 1-s tick)\n",
            ToSeconds(load.perPosition) * 1000.0, ToSeconds(load.total) * 1000.0, load.positions,
            line.baud, load.fits ? "fits" : "overruns");
        wireAlone = std::max(wireAlone, load.perPosition * reads);
        wireAtMost = std::max(wireAtMost, load.total * reads);
        std::printf("  modelled wire, %d reads: %.1f s a position alone, at most %.1f s\n", reads,
                    ToSeconds(load.perPosition * reads), ToSeconds(load.total * reads));
        if (lines.size() > 1) {
            std::printf("    (the same on each of the %zu lines)\n", lines.size());
            break;
        }
    }
    std::printf("figures %.3f %.1f %.1f %.1f %.6f %.6f %.6f\n", wall.count(),
                PeakMebibytes(RUSAGE_SELF), memoryBefore, PeakMebibytes(RUSAGE_CHILDREN),
                ToSeconds(total.Total()), ToSeconds(total.waited + wireAlone),
                ToSeconds(total.waited + wireAtMost));
    std::fflush(stdout);
    return 0;
}

struct Figures {
    double wall = 0;
    double memory = 0;
    double memoryBefore = 0;
    double emulatorMemory = 0;
    double benchTime = 0;
    // The prescribed waits plus the modelled wire's reads: alone, and at most.
    double wiredAlone = 0;
    double wiredAtMost = 0;
};

// Runs every configuration in a process of its own and compares them.
int RunAll(const QString& program) {
    std::map<std::string, Figures> figures;
    for (const Configuration& configuration : kConfigurations) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QString::fromUtf8(configuration.name)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the run failed\n", configuration.title);
            return 1;
        }
        const QStringList output = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
        for (const QString& line : output) {
            Figures f;
            if (std::sscanf(line.toUtf8().constData(), "figures %lf %lf %lf %lf %lf %lf %lf",
                            &f.wall, &f.memory, &f.memoryBefore, &f.emulatorMemory, &f.benchTime,
                            &f.wiredAlone, &f.wiredAtMost) == 7) {
                figures[configuration.name] = f;
            } else if (!line.isEmpty()) {
                std::printf("%s\n", line.toUtf8().constData());
            }
        }
    }
    if (figures.size() != std::size(kConfigurations)) {
        std::fprintf(stderr, "a run printed no figures\n");
        return 1;
    }
    const Figures& one = figures["one"];
    // What the bench itself added to the process's peak: a fraction of a MiB, so page-sized
    // steps show; none when the peak was that of the start.
    const double oneAdded = one.memory - one.memoryBefore;
    std::printf("ratios to 1 position (goals: bench time at most 1.05x, memory at most 2x)\n");
    for (const char* name : {"lines", "bus"}) {
        const Figures& f = figures[name];
        char added[16] = "-";
        if (oneAdded > 0) {
            std::snprintf(added, sizeof added, "%.2fx", (f.memory - f.memoryBefore) / oneAdded);
        }
        std::printf(
            "  %-6s bench time %.3fx, memory %.2fx (what the bench added %s; emulator %.2fx), "
            "wall time %.2fx\n",
            name, f.benchTime / one.benchTime, f.memory / one.memory, added,
            f.emulatorMemory / one.emulatorMemory, f.wall / one.wall);
        std::printf("         with the modelled wire: bench time %.3fx alone, at most %.3fx\n",
                    f.wiredAlone / one.wiredAlone, f.wiredAtMost / one.wiredAlone);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        return RunAll(QCoreApplication::applicationFilePath());
    }
    for (const Configuration& configuration : kConfigurations) {
        if (argv[1] == std::string(configuration.name)) {
            return RunConfiguration(configuration);
        }
    }
    std::fprintf(stderr, "usage: %s [one|lines|bus]\n", argv[0]);
    return 2;
}
