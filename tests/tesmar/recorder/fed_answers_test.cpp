// Procedures driven by hand: the test reads what each step asks and feeds the answer, with no
// line and no recorder behind them, as a window's runner or a bench of positions would.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tesmar/recorder/recorder_polling.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

// A line nobody answers: every request must be fed by the test.
class NoLine final : public RecorderLine {
public:
    // ADD_FAILURE marks the test as failed but lets it run on, and the callback is left uncalled.
    void Send(const Request&, Answered) override { ADD_FAILURE() << "a request was sent"; }
};

// Everything a procedure needs, without a driver to run it. The session is built from the line,
// the prompts and the record, so it is declared after them; the tests then read the procedure's
// effects straight from record and prompts.
struct Fixture {
    NoLine line;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    VerificationRecord record;
    SignalStateTable states;
    RecorderSession session{line, prompts, record};
};

// Builds a successful reply. The array is sized to the list first, then filled with it.
Reply Values(std::vector<std::int32_t> values) {
    Reply reply;
    reply.values = RegisterArray(values.size());
    reply.values.PutAll(values);
    return reply;
}

// The number is the exception code, as in 6 for a busy recorder; a timeout has none and keeps 0.
Reply Failure(LinkErrorCode code, long number = 0) {
    Reply reply;
    reply.error = MakeLinkError(code, number);
    return reply;
}

TEST(FedAnswers, TheConnectionAsksThePortTheIdentificationAndTheSerialNumberInTurn) {
    Fixture f;
    // The record looks as if another recorder, number 5, had been measured, so that the
    // identification below has something to clear.
    f.record.serialNumber = 5;
    f.record.frequency[0].AddSample(50.0);
    RecorderConnection connection({"115200", "COM3", "17"}, {f.session, f.record, f.states});

    Step step = connection.Start();
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.session, &f.session);
    EXPECT_EQ(step.request.kind, Request::Kind::OpenPort);
    EXPECT_EQ(step.request.settings, "COM3,115200,E,7,2");
    EXPECT_TRUE(f.prompts.waitCursor);

    // A default Reply carries no error, which here means the port was opened.
    step = connection.Answered(Reply{});
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.request.kind, Request::Kind::Identify);
    // The address 17 is absent from the port string above and first appears in this request.
    EXPECT_EQ(step.request.address, 17);
    EXPECT_TRUE(f.record.portOpen);

    Reply identified;
    // The last field is the serial number. 70000 differs from the stored 5, which makes the record
    // start afresh.
    identified.identification = {kRecorderFamily, kRecorderModelVm714, 0, 0, 1, 0, 70000};
    step = connection.Answered(identified);
    EXPECT_EQ(f.record.frequency[0].count, 0) << "another recorder: the record starts afresh";
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.request.kind, Request::Kind::ReadRegisters);
    EXPECT_EQ(step.request.reg, kRegSerialNumber);
    EXPECT_EQ(step.request.count, 2);

    // The serial number comes as two words, high first: 1 * 65536 + 4464 = 70000.
    step = connection.Answered(Values({1, 4464}));
    EXPECT_EQ(step.kind, Step::Kind::Succeeded);
    EXPECT_EQ(f.record.serialNumber, 70000);
    EXPECT_FALSE(f.prompts.waitCursor);
    EXPECT_TRUE(f.prompts.shown.empty()) << "prompts are asked through the steps only";
}

TEST(FedAnswers, AFailedExchangeIsAPromptAndThenTheEnd) {
    Fixture f;
    RecorderConnection connection({"115200", "COM3", "1"}, {f.session, f.record, f.states});
    connection.Start();
    // The port opens, so the timeout fed next answers the identification request.
    connection.Answered(Reply{});
    Step step = connection.Answered(Failure(LinkErrorCode::Timeout));
    ASSERT_EQ(step.kind, Step::Kind::Message);
    EXPECT_EQ(step.message.text, "Таймаут приема пакета");
    EXPECT_EQ(step.message.icon, MessageIcon::Warning);
    // The failure is reported after the message has been answered, so a runner must feed the
    // prompt's answer back to reach the end.
    step = connection.Answered(Answer::Ok);
    EXPECT_EQ(step.kind, Step::Kind::Failed);
}

TEST(FedAnswers, TheSwitchPollsOnBusyAnswersAndACancelDropsItBetweenThem) {
    Fixture f;
    f.record.loggedIn = true;
    // In words this is 0x04D2 = 1234 and 0x162E = 5678, the pair fed back below as the reply to
    // the password request. Being logged in already, the switch asks for no password prompt.
    f.record.password = 0x04D2162E;
    SetupModeSwitch modeSwitch(f.session, f.clock, {.askConfirmation = true, .silent = false});
    Step step = modeSwitch.Start();
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.request.reg, kRegOperatingMode);
    step = modeSwitch.Answered(Values({kOperatingModeWork}));
    ASSERT_EQ(step.kind, Step::Kind::Message);
    EXPECT_EQ(step.message.text, kTextSetupModeWarning);
    step = modeSwitch.Answered(Answer::Yes);
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.request.reg, kRegPassword);
    step = modeSwitch.Answered(Values({1234, 5678}));
    ASSERT_EQ(step.kind, Step::Kind::Request);
    EXPECT_EQ(step.request.reg, kRegOperatingMode);
    EXPECT_EQ(step.request.code, kCodeWriteReadRegisters);
    // The first write goes one above the work mode, not straight to setup.
    EXPECT_EQ(step.request.values.Get(0), kOperatingModeWork + 1);
    EXPECT_TRUE(f.prompts.waitCursor);
    step = modeSwitch.Answered(Values({kOperatingModeWork + 1}));
    // Each round is a pause, a tick that sends the next request, and an exception 6. The switch
    // answers it with another pause instead of a message.
    for (int poll = 0; poll < 3; ++poll) {
        ASSERT_EQ(step.kind, Step::Kind::Again);
        EXPECT_EQ(step.delay, kPollPause);
        step = modeSwitch.Tick();
        ASSERT_EQ(step.kind, Step::Kind::Request);
        step = modeSwitch.Answered(Failure(LinkErrorCode::Exception, 6));
    }
    ASSERT_EQ(step.kind, Step::Kind::Again);
    // Cancelled during a pause, when no request is waiting for an answer.
    modeSwitch.Cancel();
    EXPECT_FALSE(f.prompts.waitCursor) << "the cursor goes with the dropped course";
    // The warning was handed out as a step, so the scripted prompts have seen nothing.
    EXPECT_TRUE(f.prompts.shown.empty());
}

}  // namespace
}  // namespace tesmar
