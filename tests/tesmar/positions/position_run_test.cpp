// One position's procedure fed by hand: what passes through to the operator, what becomes the
// position's fault, and the bench time it counts.

#include "tesmar/positions/position_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;

// A line nobody answers: every request is fed by the test.
class UnansweredLine final : public RecorderLine {
public:
    void Send(const Request&, Answered) override { ADD_FAILURE() << "a request was sent"; }
};

struct Position {
    UnansweredLine line;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    VerificationRecord record;
    RecorderSession session{line, prompts, record};
};

Reply ModeReply(std::int32_t value) {
    Reply reply;
    reply.values = RegisterArray(1);
    reply.values.Set(0, value);
    return reply;
}

Reply Failed(LinkErrorCode code, long number = 0) {
    Reply reply;
    reply.error = MakeLinkError(code, number);
    return reply;
}

// Reads the mode register once a second as long as it is answered, and again after 100 ms while
// the recorder is busy, as a measurement run does; tells the operator of any other failure and,
// when `askOn`, asks whether to go on after it; records whether it was cancelled.
class Poll final : public Procedure {
public:
    explicit Poll(RecorderSession& session, bool askOn = false, bool* cancelled = nullptr)
        : session_(session), askOn_(askOn), cancelled_(cancelled) {}

    int reads = 0;

private:
    Body Run() override {
        for (;;) {
            const Request read = Request::Read(session_.Address(), kRegOperatingMode, 1);
            const Reply reply = co_await Send(session_, read);
            if (reply.Ok()) {
                ++reads;
                if (reply.values.Get(0) == 0) {
                    co_return Step::Success();
                }
                co_await Pause(1000ms);
                continue;
            }
            if (IsBusyReply(reply.error)) {
                co_await Pause(100ms);
                continue;
            }
            // Named, not a temporary inside co_await: GCC 12 destroys such a temporary twice.
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
            co_await Tell(session_, failed);
            if (askOn_) {
                const MessagePrompt more{"?", MessageIcon::None, MessageButtons::YesNo};
                if (co_await Tell(session_, more) == Answer::Yes) {
                    continue;
                }
            }
            co_return Step::Success();  // ends on what it has
        }
    }
    void Cancelled() override {
        if (cancelled_) {
            *cancelled_ = true;
        }
    }

    RecorderSession& session_;
    bool askOn_;
    bool* cancelled_;
};

TEST(PositionRunTest, AQuestionGoesToTheOperatorAndItsAnswerBack) {
    Position p;
    PositionRun run(
        2, std::make_unique<SetupModeSwitch>(p.session, p.clock, SetupModeSwitch::Options{}),
        p.clock);
    Step step = run.Start();
    ASSERT_EQ(step.kind, Step::Kind::Request);
    step = run.Answered(ModeReply(1));
    ASSERT_EQ(step.kind, Step::Kind::Message);
    EXPECT_EQ(step.message.text, kTextSetupModeWarning);
    EXPECT_EQ(step.session, &p.session);
    step = run.Answered(Answer::No);
    EXPECT_TRUE(step.Succeeded()) << "declined: the caller goes on without the change";
    EXPECT_FALSE(run.Fault());
}

// What the procedure tells of a failure is the position's fault, never a dialog; it may end on
// what it has, but whatever else it asks ends it.
TEST(PositionRunTest, AFailureToldBecomesThePositionsFault) {
    for (const bool asksOn : {false, true}) {
        SCOPED_TRACE(asksOn);
        Position p;
        bool cancelled = false;
        auto poll = std::make_unique<Poll>(p.session, asksOn, &cancelled);
        Poll& inner = *poll;
        PositionRun run(5, std::move(poll), p.clock);
        Step step = run.Start();
        step = run.Answered(ModeReply(1));
        ASSERT_EQ(step.kind, Step::Kind::Again);
        step = run.Tick();
        step = run.Answered(Failed(LinkErrorCode::Timeout));
        EXPECT_EQ(step.kind, Step::Kind::Failed);
        EXPECT_EQ(run.Fault().value_or(""), "Место 5: Таймаут приема пакета");
        EXPECT_EQ(inner.reads, 1);
        EXPECT_EQ(cancelled, asksOn) << "cancelled only when it asked on";
        EXPECT_TRUE(p.prompts.shown.empty());
    }
}

// A recorder busy for kBusyLimit on end is taken out with its busy answer; one answer in
// between starts the count again.
TEST(PositionRunTest, BusyForTheLimitTakesThePositionOut) {
    Position p;
    PositionRun run(1, std::make_unique<Poll>(p.session), p.clock);
    Step step = run.Start();
    // Busy answers, each exchange taking 20 ms and each followed by the procedure's pause,
    // for `span` on the clock or until the run ends.
    const auto busyFor = [&](std::chrono::milliseconds span) {
        const auto from = p.clock.monotonic;
        while (p.clock.monotonic - from < span) {
            if (step.kind == Step::Kind::Again) {
                p.clock.monotonic += step.delay;
                step = run.Tick();
            }
            if (step.kind != Step::Kind::Request) {
                return;
            }
            p.clock.monotonic += 20ms;
            step = run.Answered(Failed(LinkErrorCode::Exception, 6));
        }
    };
    busyFor(PositionRun::kBusyLimit - 200ms);
    ASSERT_EQ(step.kind, Step::Kind::Again);
    p.clock.monotonic += step.delay;
    step = run.Tick();
    step = run.Answered(ModeReply(1));         // answers once: the span begins again
    busyFor(PositionRun::kBusyLimit - 200ms);  // a second of it the pause after the answer
    EXPECT_EQ(step.kind, Step::Kind::Again);
    EXPECT_FALSE(run.Fault());
    busyFor(2s);
    EXPECT_EQ(step.kind, Step::Kind::Failed);
    EXPECT_EQ(run.Fault().value_or(""), "Место 1: Modbus: Exeption 6");
}

TEST(PositionRunTest, CountsEveryWaitAndEveryExchangeFromSendingToAnswer) {
    Position p;
    PositionRun run(1, std::make_unique<Poll>(p.session), p.clock);
    Step step = run.Start();
    p.clock.monotonic += 150ms;  // waited behind other positions, then on the wire
    step = run.Answered(ModeReply(1));
    p.clock.monotonic += step.delay;
    step = run.Tick();
    p.clock.monotonic += 30ms;
    step = run.Answered(Failed(LinkErrorCode::Exception, 6));
    p.clock.monotonic += step.delay;
    step = run.Tick();
    p.clock.monotonic += 40ms;
    step = run.Answered(ModeReply(0));
    EXPECT_TRUE(step.Succeeded());
    EXPECT_EQ(run.Waited(), 1100ms);
    EXPECT_EQ(run.OnLine(), 220ms);
    EXPECT_EQ(run.BenchTime(), 1320ms);
}

TEST(PositionRunTest, CancellingTheRunCancelsItsProcedure) {
    Position p;
    bool cancelled = false;
    PositionRun run(1, std::make_unique<Poll>(p.session, false, &cancelled), p.clock);
    ASSERT_EQ(run.Start().kind, Step::Kind::Request);
    run.Cancel();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(run.Fault());
}

// Work passes through to the driver, and what it threw reaches the procedure.
class Writes final : public Procedure {
public:
    std::string caught;

private:
    Body Run() override {
        try {
            co_await Away([] { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        co_return Step::Success();
    }
};

TEST(PositionRunTest, WorkPassesThroughWithWhatItThrew) {
    testing::FakeClock clock;
    auto writes = std::make_unique<Writes>();
    Writes& inner = *writes;
    PositionRun run(1, std::move(writes), clock);
    const Step step = run.Start();
    ASSERT_EQ(step.kind, Step::Kind::Work);
    std::exception_ptr failure;
    try {
        step.work();
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_TRUE(run.Worked(failure).Succeeded());
    EXPECT_EQ(inner.caught, "disk full");
}

}  // namespace
}  // namespace tesmar
