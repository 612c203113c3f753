// The bench as the window will drive it: one ProcedureRunner per position, the positions of a
// line sharing its worker thread, the waits on the window's timers (shortened by the clock).

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/positions/bench_run.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tests/tesmar/positions/side_by_side.h"
#include "tests/tesmar/positions/single_twin.h"

namespace tesmar {
namespace {

using testing::BusModel;
using testing::RecorderModel;
using testing::Single;
using testing::UnitOf;

// Stands up three positions on two lines and drives each one with a runner of its own. The buses
// hold pointers into recorders, which stay good because a std::map does not move its elements when
// it grows. The bench is declared last so that it is destroyed first, before the clock, prompts
// and models it was built over.
struct WindowBench {
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    // Each bus is called on its line's worker thread only.
    std::map<std::string, BusModel> buses;
    std::map<int, RecorderModel> recorders;
    std::unique_ptr<Bench> bench;

    WindowBench() {
        // A measurement makes 60 block reads at least a second apart, after a settling time. At
        // their real pace these waits would outlast the 60 s that Drive gives each spy.
        clock.timerSpeedUp = 1000;
        const std::vector<PositionSettings> settings{{1, {"115200", "COM1", "1"}},
                                                     {2, {"115200", "COM1", "2"}},
                                                     {3, {"115200", "COM2", "1"}}};
        for (const PositionSettings& s : settings) {
            testing::MakeRecorder(recorders[s.number], UnitOf(s.number));
            // COM1 gets recorders 1 and 2 at addresses 1 and 2, COM2 gets recorder 3 at address 1.
            // The same address on two lines is no clash, because each bus has its own map.
            buses[s.connection.comPort].at[ModbusAddressOf(s.connection.modbusAddress)] =
                &recorders[s.number];
            prompts.passwords.push_back(testing::kRightPassword);
        }
        bench = std::make_unique<Bench>(
            settings, prompts, [this](const LineSettings& line) -> std::unique_ptr<RecorderLine> {
                return std::make_unique<WorkerThreadLine>(buses[line.port]);
            });
    }

    // Every position's run on a runner of its own, side by side, until each has finished.
    void Drive(BenchRun& run) {
        std::vector<std::unique_ptr<ProcedureRunner>> runners;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (PositionRun* each : run.Runs()) {
            runners.push_back(std::make_unique<ProcedureRunner>(clock));
            // The spy is attached before the runner starts, so that an early finish is counted
            // too.
            spies.push_back(
                std::make_unique<QSignalSpy>(runners.back().get(), &ProcedureRunner::finished));
            // Carries the runner's outcome into the BenchRun, whose Succeeded and Finished are
            // read afterwards. The lambda refers to run, so run must live as long as the runners
            // do.
            QObject::connect(runners.back().get(), &ProcedureRunner::finished,
                             [&run, each](bool succeeded) { run.Ended(*each, succeeded); });
        }
        // All runners are started before the first is waited for, otherwise the positions would
        // run one after another. Runner i was made for Runs()[i], so the order must stay the same.
        for (std::size_t i = 0; i < runners.size(); ++i) {
            ASSERT_TRUE(runners[i]->Run(*run.Runs()[i]));
        }
        // A runner may finish while an earlier spy is being waited on. The count has to be looked
        // at first, since wait() answers only to a further signal and would then sit out its 60 s
        // and fail.
        for (const auto& spy : spies) {
            ASSERT_TRUE(spy->count() > 0 || spy->wait(60000));
        }
        ASSERT_TRUE(run.Finished());
    }

    std::unique_ptr<BenchRun> Measure(int signal) {
        for (BenchPosition* position : bench->Running()) {
            testing::Serve(recorders[position->Number()], UnitOf(position->Number()), signal);
        }
        auto run = std::make_unique<BenchRun>(
            *bench, clock, MeasureEach(clock, testing::SchemeOf(signal), signal));
        Drive(*run);
        // Marking takes the finished run, so it comes after Drive; the states it works on are part
        // of the protocol compared with the twin's.
        MarkMeasured(*run, *bench, testing::SchemeOf(signal).page, signal);
        return run;
    }
};

TEST(BenchRunnersTest, RunnersOverSharedWorkersGiveEveryPositionItsSingleRun) {
    WindowBench b;
    BenchRun connect(*b.bench, b.clock, ConnectEach());
    b.Drive(connect);
    EXPECT_EQ(connect.Succeeded(), (std::vector<int>{1, 2, 3}));
    b.Measure(0);
    // Scripted after signal 0, so that signal stays whole. In signal 1 thirty measuring calls get
    // through and the following ones time out, which stops position 2 partway through its reads.
    auto& script = b.recorders[2].failures[RecorderModel::kMeasure];
    script.assign(30, testing::Through());
    script.insert(script.end(), 100, testing::Timeout());
    const auto second = b.Measure(1);
    EXPECT_EQ(second->Succeeded(), (std::vector<int>{1, 3}));
    EXPECT_EQ(b.bench->Position(2)->Fault(), "Место 2: Таймаут приема пакета");
    EXPECT_TRUE(b.prompts.shown.empty());

    const std::map<int, std::string> addresses{{1, "1"}, {2, "2"}, {3, "1"}};
    for (const auto& [number, address] : addresses) {
        SCOPED_TRACE(number);
        Single twin(UnitOf(number), address);
        twin.Measure(0);
        // The twin gets the same script at the same point, between the two signals. Set any
        // earlier, it would break off signal 0 instead and the protocols could not match.
        if (number == 2) {
            auto& twinScript = twin.model.failures[RecorderModel::kMeasure];
            twinScript.assign(30, testing::Through());
            twinScript.insert(twinScript.end(), 100, testing::Timeout());
        }
        twin.Measure(1);
        const BenchPosition& position = *b.bench->Position(number);
        EXPECT_EQ(testing::Protocol(position.record, position.states),
                  testing::Protocol(twin.record, twin.states));
    }
}

}  // namespace
}  // namespace tesmar
