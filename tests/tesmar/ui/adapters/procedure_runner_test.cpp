#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <functional>

#include "tesmar/ui/adapters/procedure_runner.h"
#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;

// Asks for `steps` ticks a millisecond apart, then ends as told.
class CountingProcedure final : public Procedure {
public:
    int steps = 3;
    bool succeed = true;
    int ticks = 0;
    bool cancelled = false;
    // Runs inside each tick, as an exchange or a prompt lets the event loop run there.
    std::function<void()> duringTick = [] {};

    Step Start() override { return Next(); }
    Step Tick() override {
        ++ticks;
        duringTick();
        return Next();
    }
    void Cancel() override { cancelled = true; }
    int Progress() const override { return ticks; }

private:
    Step Next() const {
        if (ticks < steps) {
            return Step::After(1ms);
        }
        return succeed ? Step::Success() : Step::Failure();
    }
};

// The fake clock leaves timer intervals as asked: a millisecond each.
const testing::FakeClock clock;

TEST(ProcedureRunnerTest, TicksUntilTheProcedureEndsAndReportsHowItEnded) {
    for (const bool succeed : {true, false}) {
        CountingProcedure procedure;
        procedure.succeed = succeed;
        ProcedureRunner runner(clock);
        QSignalSpy finished(&runner, &ProcedureRunner::finished);
        QSignalSpy progressed(&runner, &ProcedureRunner::progressed);
        runner.Run(procedure);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(finished.takeFirst().at(0).toBool(), succeed);
        EXPECT_EQ(procedure.ticks, 3);
        EXPECT_EQ(progressed.size(), 4) << "once after the start and after every tick";
        EXPECT_EQ(progressed.last().at(0).toInt(), 3);
        EXPECT_FALSE(runner.Running());
        EXPECT_FALSE(procedure.cancelled);
    }
}

TEST(ProcedureRunnerTest, AProcedureEndingAtItsStartFinishesBeforeRunReturns) {
    CountingProcedure procedure;
    procedure.steps = 0;
    ProcedureRunner runner(clock);
    QSignalSpy finished(&runner, &ProcedureRunner::finished);
    bool runningWhenStarted = false;
    QObject::connect(&runner, &ProcedureRunner::started,
                     [&] { runningWhenStarted = runner.Running() && finished.isEmpty(); });
    runner.Run(procedure);
    EXPECT_TRUE(runningWhenStarted) << "started() comes before any finish";
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(runner.Running());
}

TEST(ProcedureRunnerTest, CancelBetweenStepsStopsTheTicksAtOnce) {
    CountingProcedure procedure;
    procedure.steps = 1'000'000;
    ProcedureRunner runner(clock);
    QSignalSpy finished(&runner, &ProcedureRunner::finished);
    QSignalSpy progressed(&runner, &ProcedureRunner::progressed);
    runner.Run(procedure);
    ASSERT_TRUE(progressed.wait(5000));  // a tick has come from the event loop
    runner.Cancel();
    const int ticksAtCancel = procedure.ticks;
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_TRUE(procedure.cancelled);
    // The timer is stopped: another run's finish comes first, with no tick of the old one.
    CountingProcedure next;
    next.steps = 2;
    runner.Run(next);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(procedure.ticks, ticksAtCancel);
}

TEST(ProcedureRunnerTest, ACancelDuringAStepWaitsForTheStepToEnd) {
    struct Case {
        int steps;  // the first tick ends the run when this is 1
        bool expectCancelled;
    };
    for (const Case c : {Case{1'000'000, true}, Case{1, false}}) {
        CountingProcedure procedure;
        procedure.steps = c.steps;
        ProcedureRunner runner(clock);
        QSignalSpy finished(&runner, &ProcedureRunner::finished);
        QSignalSpy progressed(&runner, &ProcedureRunner::progressed);
        bool toldInStep = true;
        bool runningInStep = false;
        procedure.duringTick = [&] {
            runner.Cancel();
            toldInStep = procedure.cancelled || !finished.isEmpty();
            runningInStep = runner.Running();
        };
        runner.Run(procedure);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_FALSE(toldInStep) << "cancelled in the middle of a step";
        EXPECT_TRUE(runningInStep) << "nothing else may start while the step ends";
        EXPECT_EQ(procedure.ticks, 1);
        EXPECT_EQ(procedure.cancelled, c.expectCancelled);
        EXPECT_EQ(progressed.size(), c.expectCancelled ? 1 : 2)
            << "a cancelled run reports no progress after its start";
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.takeFirst().at(0).toBool(), !c.expectCancelled)
            << "a step that ended the run keeps its outcome";
        EXPECT_FALSE(runner.Running());
    }
}

}  // namespace
}  // namespace tesmar
