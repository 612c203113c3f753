/*
 * Checks how ProcedureRunner drives a coroutine procedure through waits, exchanges with the
 * recorder and prompts. A small counting procedure runs against a model of the recorder, and
 * signal spies catch the runner's progress and finish. Waits need the Qt event loop, so the tests
 * let it run through the spies or qWaitFor. Cancelling is tried at each of the three kinds of
 * stop, because a wait and a held prompt end at once, while an exchange first has to get its
 * answer.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "tesmar/recorder/recorder_session.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tests/support/fake_seams.h"
#include "tests/support/held_line.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;

// Asks for `steps` waits a millisecond apart, each followed by a read of register 100 that it
// keeps, then an optional message, then ends as told.
class CountingProcedure final : public Procedure {
public:
    explicit CountingProcedure(RecorderSession& session) : session_(session) {}

    int steps = 3;
    bool succeed = true;
    bool tell = false;
    int ticks = 0;
    int cancelled = 0;
    std::vector<std::int32_t> read;

    int Progress() const override { return ticks; }

private:
    // The count starts again with each run, but the values read are kept, so a second run would
    // append to them.
    Body Run() override {
        ticks = 0;
        while (ticks < steps) {
            co_await Pause(1ms);
            // Counted after the wait and before the exchange, so a run cancelled while a request
            // is out has one more tick than values.
            ++ticks;
            const Request request = Request::Read(1, 100, 1);
            const Reply reply = co_await Send(session_, request);
            // A failed exchange is kept as -1, so a list of nothing but the register's value shows
            // that each one succeeded.
            read.push_back(reply.Ok() ? reply.values.Get(0) : -1);
        }
        if (tell) {
            const MessagePrompt message{"готово", MessageIcon::None};
            co_await Tell(session_, message);
        }
        co_return succeed ? Step::Success() : Step::Failure();
    }
    void Cancelled() override { ++cancelled; }

    RecorderSession& session_;
};

// The fake clock leaves timer intervals as asked: a millisecond each.
struct Bench {
    testing::FakeClock clock;
    testing::RecorderModel model;
    testing::HeldLine line{model};
    testing::ScriptedPrompts prompts;
    VerificationRecord record;
    RecorderSession session{line, prompts, record};
    CountingProcedure procedure{session};
    ProcedureRunner runner{clock};
    QSignalSpy finished{&runner, &ProcedureRunner::finished};
    QSignalSpy progressed{&runner, &ProcedureRunner::progressed};

    Bench() { model.registers[100] = 42; }
};

TEST(ProcedureRunnerTest, GoesOnWithEachAnswerUntilTheProcedureEndsAndReportsHowItEnded) {
    for (const bool succeed : {true, false}) {
        Bench b;
        b.procedure.succeed = succeed;
        EXPECT_TRUE(b.runner.Run(b.procedure));
        ASSERT_TRUE(b.finished.wait(5000));
        EXPECT_EQ(b.finished.takeFirst().at(0).toBool(), succeed);
        EXPECT_EQ(b.procedure.read, (std::vector<std::int32_t>{42, 42, 42}));
        // Three steps give three waits, and the end adds the fourth report.
        EXPECT_EQ(b.progressed.size(), 4) << "at every wait and at the end";
        EXPECT_EQ(b.progressed.last().at(0).toInt(), 3);
        EXPECT_FALSE(b.runner.Running());
        EXPECT_EQ(b.procedure.cancelled, 0);
    }
}

TEST(ProcedureRunnerTest, AProcedureEndingAtItsStartFinishesBeforeRunReturns) {
    Bench b;
    b.procedure.steps = 0;
    bool runningWhenStarted = false;
    // The finish must not have been signalled yet when this handler runs, although both signals
    // come within the same call of Run.
    QObject::connect(&b.runner, &ProcedureRunner::started,
                     [&] { runningWhenStarted = b.runner.Running() && b.finished.isEmpty(); });
    b.runner.Run(b.procedure);
    EXPECT_TRUE(runningWhenStarted) << "started() comes before any finish";
    EXPECT_EQ(b.finished.size(), 1);
    EXPECT_FALSE(b.runner.Running());
}

TEST(ProcedureRunnerTest, ASecondRunIsRefusedWhileOneGoesOn) {
    Bench b;
    // Far more steps than can pass during the test, so the procedure is certainly still going when
    // it is cancelled.
    b.procedure.steps = 1'000'000;
    ASSERT_TRUE(b.runner.Run(b.procedure));
    CountingProcedure other(b.session);
    EXPECT_FALSE(b.runner.Run(other));
    EXPECT_TRUE(b.runner.Running());
    ASSERT_TRUE(b.progressed.wait(5000));
    EXPECT_EQ(other.ticks, 0);
    b.runner.Cancel();
    EXPECT_FALSE(b.runner.Running());
}

TEST(ProcedureRunnerTest, CancelWhileWaitingStopsAtOnce) {
    Bench b;
    b.procedure.steps = 1'000'000;
    b.runner.Run(b.procedure);
    ASSERT_TRUE(b.progressed.wait(5000));  // a wait has come from the event loop
    b.runner.Cancel();
    const int ticksAtCancel = b.procedure.ticks;
    ASSERT_EQ(b.finished.size(), 1);
    EXPECT_FALSE(b.finished.takeFirst().at(0).toBool());
    EXPECT_EQ(b.procedure.cancelled, 1);
    // The timer is stopped: another run's finish comes first, with no tick of the old one.
    CountingProcedure next(b.session);
    next.steps = 2;
    b.runner.Run(next);
    ASSERT_TRUE(b.finished.wait(5000));
    // The second run spent time in the event loop, where a timer left over from the cancelled one
    // would have raised its count.
    EXPECT_EQ(b.procedure.ticks, ticksAtCancel);
}

TEST(ProcedureRunnerTest, CancelDuringAnExchangeStopsAtItsAnswerWhichGoesNowhere) {
    Bench b;
    b.line.hold = true;
    b.procedure.steps = 5;
    b.runner.Run(b.procedure);
    // The first wait must pass before the request goes out, so the event loop runs until the line
    // holds it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.line.Waiting() == 1; }, 5000));
    b.runner.Cancel();
    EXPECT_TRUE(b.runner.Running()) << "nothing else may start before the answer is in";
    EXPECT_TRUE(b.finished.isEmpty());
    EXPECT_EQ(b.procedure.cancelled, 0);
    // The held answer arrives inside this call, and only then does the runner let go of the
    // procedure and report the failed finish.
    ASSERT_TRUE(b.line.AnswerNext());
    EXPECT_FALSE(b.runner.Running());
    ASSERT_EQ(b.finished.size(), 1);
    EXPECT_FALSE(b.finished.takeFirst().at(0).toBool());
    EXPECT_EQ(b.procedure.cancelled, 1);
    EXPECT_TRUE(b.procedure.read.empty()) << "the answer is not handed on";
    EXPECT_EQ(b.line.Waiting(), 0u) << "no request after the stop";
}

TEST(ProcedureRunnerTest, HeldPromptsWaitUntilReleasedAndACancelDropsThem) {
    for (const bool cancel : {false, true}) {
        Bench b;
        // With no steps the procedure reaches its message directly, without needing the event
        // loop.
        b.procedure.steps = 0;
        b.procedure.tell = true;
        b.runner.HoldPrompts(true);
        b.runner.Run(b.procedure);
        EXPECT_TRUE(b.prompts.shown.empty());
        EXPECT_TRUE(b.runner.Running());
        if (cancel) {
            b.runner.Cancel();
            EXPECT_EQ(b.procedure.cancelled, 1);
        }
        // Releasing shows the held message, and the procedure then runs to its end within this
        // call. After a cancel there is nothing left to show.
        b.runner.HoldPrompts(false);
        EXPECT_EQ(b.prompts.Texts(),
                  cancel ? std::vector<std::string>{} : std::vector<std::string>{"готово"});
        EXPECT_FALSE(b.runner.Running());
        ASSERT_EQ(b.finished.size(), 1);
        EXPECT_EQ(b.finished.takeFirst().at(0).toBool(), !cancel);
    }
}

TEST(ProcedureRunnerTest, OverTheWorkerThreadTheAnswersComeAsEvents) {
    testing::FakeClock clock;
    testing::RecorderModel model;
    model.registers[100] = 9;
    WorkerThreadLine line(model);
    testing::ScriptedPrompts prompts;
    VerificationRecord record;
    RecorderSession session(line, prompts, record);
    CountingProcedure procedure(session);
    procedure.steps = 20;
    ProcedureRunner runner(clock);
    QSignalSpy finished(&runner, &ProcedureRunner::finished);
    runner.Run(procedure);
    // The answers come from another thread through this thread's event loop, which runs while the
    // spy waits. Without it the procedure would never get past its first step.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    // Twenty steps must give twenty values, so no answer was lost or handed on twice.
    EXPECT_EQ(procedure.read, std::vector<std::int32_t>(20, 9));
}

}  // namespace
}  // namespace tesmar
