/*
 * Checks the login, the switch to setup mode and the mode read of RecorderOperations against an
 * in-memory recorder, scripted dialogs and a fake clock. A test queues failures and answers, runs
 * an operation to its end, then compares the recorded calls, the messages shown and the time
 * waited. Address, login flag and password belong to the caller, and the operations read and
 * update them in place. Queued failures are used up one per call of their kind, and after the last
 * one the model answers normally again. Login and switch return 1 or 0, the mode read returns the
 * mode or -1.
 */
#include "tesmar/recorder/recorder_operations.h"

#include <gtest/gtest.h>

#include "tesmar/core/verification_record.h"
#include "tests/support/fake_seams.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::ExceptionReply;
using testing::FakeClock;
using testing::RecorderModel;
using testing::ScriptedPrompts;
using testing::Through;
using testing::Timeout;
using testing::WrongReply;

// High half first: 0x04D2 is 1234 and 0x162E is 5678, the two words that a password write must
// carry.
constexpr std::uint32_t kRightPassword = 0x04D2162E;  // 1234 5678
constexpr std::uint32_t kWrongPassword = 0x00010002;  // 0001 0002

class RecorderOperationsTest : public ::testing::Test {
protected:
    // The kinds and registers of the calls made, in order, e.g. "read 518", "write 2".
    std::vector<std::string> CallTrail() const {
        std::vector<std::string> trail;
        for (const auto& c : recorder.calls) {
            trail.push_back(c.kind + " " + std::to_string(c.reg));
        }
        return trail;
    }

    RecorderModel recorder;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::int32_t address = 5;
    bool loggedIn = false;
    std::uint32_t password = 0;
    // Declared last, so that the model, the prompts, the clock and the three login variables are
    // initialised before it and destroyed after it.
    RecorderOperations operations{recorder, prompts, clock, {address, loggedIn, password}};
};

// The entered password reaches the fixture's own variables, and both halves travel in a single
// write.
TEST_F(RecorderOperationsTest, LoginAsksOnceThenWritesThePasswordHalves) {
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(password, kRightPassword);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].reg, kRegPassword);
    EXPECT_EQ(recorder.calls[0].values, (std::vector<std::int32_t>{1234, 5678}));

    // Logged in: no dialog, but the password is written again.
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_EQ(prompts.passwordPrompts, 1);
    // WritesTo lists only the first word of each write, so two writes of {1234, 5678} appear as
    // 1234, 1234.
    EXPECT_EQ(recorder.WritesTo(kRegPassword), (std::vector<std::int32_t>{1234, 1234}));
    EXPECT_TRUE(prompts.shown.empty());
}

// The operations object must refer to the record's fields, not copy them: Reset() changes the
// record alone, and the same object then has to ask for the password again.
TEST(RecorderLoginState, BindsToTheVerificationRecord) {
    RecorderModel recorder;
    ScriptedPrompts prompts;
    FakeClock clock;
    VerificationRecord record;
    record.modbusAddress = 5;
    RecorderOperations operations(recorder, prompts, clock,
                                  {record.modbusAddress, record.loggedIn, record.password});
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_TRUE(record.loggedIn);
    EXPECT_EQ(record.password, kRightPassword);
    record.Reset();  // another recorder: the login is asked for again
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_EQ(prompts.passwordPrompts, 2);
}

// A rejection shows its message and opens the dialog again. The cancelled second dialog adds no
// message, hence two prompts but one text.
TEST_F(RecorderOperationsTest, RejectedPasswordIsAskedAgainUntilCancelled) {
    prompts.passwords = {kWrongPassword};  // then the queue is empty: Cancel
    EXPECT_EQ(operations.LoginCheck(), 0);
    EXPECT_EQ(prompts.passwordPrompts, 2);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Ошибка пароля"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(prompts.shown[0].caption, "Поверка");
    EXPECT_FALSE(loggedIn);
}

// The stored password is tried first without a dialog. Its high half is the 1 in the list of
// writes; the 1234 after it comes from the one dialog that the rejection causes.
TEST_F(RecorderOperationsTest, RejectionWhileLoggedInClearsTheFlagAndAsksAgain) {
    loggedIn = true;
    password = kWrongPassword;
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.LoginCheck(), 1);
    EXPECT_EQ(prompts.passwordPrompts, 1);
    EXPECT_EQ(recorder.WritesTo(kRegPassword), (std::vector<std::int32_t>{1, 1234}));
    EXPECT_TRUE(loggedIn);
}

// A timeout says nothing about the password, so unlike a rejection it must not clear the login
// flag. The call still returns 0.
TEST_F(RecorderOperationsTest, FailedPasswordWriteShowsTheServersTextAndKeepsTheFlag) {
    loggedIn = true;
    password = kRightPassword;
    recorder.failures[RecorderModel::kWrite] = {Timeout()};
    EXPECT_EQ(operations.LoginCheck(), 0);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Таймаут приема пакета"}));
    EXPECT_TRUE(loggedIn);
}

// Mode 0 is setup mode. The mode is read before the question, so confirmation is requested only
// when there is something to change.
TEST_F(RecorderOperationsTest, SetupModeAlreadyReachedNeedsNoQuestionAndNoWrite) {
    recorder.registers[kRegOperatingMode] = 0;
    EXPECT_EQ(operations.SwitchToSetupMode(true, false), 1);
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518"}));
    EXPECT_TRUE(prompts.shown.empty());
}

// Mode 1 goes to 0 by way of 2 and 3, and the next value is written only once the previous one has
// been read back. No answer is queued for the question, and the switch goes ahead.
TEST_F(RecorderOperationsTest, WorkModeIsSteppedThroughTwoAndThreeEachAfterItsReadBack) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.SwitchToSetupMode(true, false), 1);
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2, 3, 0}));
    // The numbers are registers, not modes: "write 2" is the password, repeated before each write
    // to mode register 518. One first read plus three rounds of password, mode and read-back make
    // ten calls.
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518", "write 2", "write 518", "read 518",
                                                     "write 2", "write 518", "read 518", "write 2",
                                                     "write 518", "read 518"}));
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kTextSetupModeWarning}));
    EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Question);
    EXPECT_FALSE(prompts.waitCursor) << "the wait cursor is back to normal afterwards";
}

// The result is 1 although the recorder stays in mode 1, so a caller can't take 1 as proof that
// setup mode was reached.
TEST_F(RecorderOperationsTest, NoToTheWarningChangesNothingAndLetsTheCallerGoOn) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.answers = {Answer::No};
    EXPECT_EQ(operations.SwitchToSetupMode(true, false), 1);
    EXPECT_EQ(CallTrail(), (std::vector<std::string>{"read 518"}));
    EXPECT_EQ(prompts.passwordPrompts, 0);
}

// Mode 3 is the last stop before 0, so a single write is enough. The password is still needed for
// it.
TEST_F(RecorderOperationsTest, WithoutConfirmationTheSwitchStartsAtOnce) {
    recorder.registers[kRegOperatingMode] = 3;
    prompts.passwords = {kRightPassword};
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 1);
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(prompts.shown.empty());
}

// Exception replies 4 and 6 and a timeout all count as busy during a read-back: polling goes on
// without a message.
TEST_F(RecorderOperationsTest, BusyAnswersKeepThePollingGoing) {
    recorder.registers[kRegOperatingMode] = 3;
    prompts.passwords = {kRightPassword};
    // The first read (of the starting mode) gets through; the read-backs meet a busy recorder.
    recorder.failures[RecorderModel::kRead] = {Through(), Busy(), ExceptionReply(4), Timeout()};
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 1);
    EXPECT_EQ(recorder.registers[kRegOperatingMode], 0);
    EXPECT_TRUE(prompts.shown.empty());
    // A pause before the read-back and after each of the three busy answers.
    EXPECT_EQ(clock.waited, 4 * RecorderOperations::kPollPause);
}

// Busy replies are tolerated only in read-backs. The same reply to the first read ends the switch
// at once, and any other error ends it at either point.
TEST_F(RecorderOperationsTest, AnyOtherFailureEndsTheSwitchWithItsText) {
    struct Case {
        std::string name;
        std::deque<LinkError> readFailures;
        bool silent;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"first_read", {MakeLinkError(LinkErrorCode::PortNotOpen)}, false, {"Порт не открыт"}},
        {"first_read_busy_is_not_retried", {Busy()}, false, {"Modbus: Exeption 6"}},
        {"read_back", {Through(), Busy(), WrongReply()}, false, {"Неверный ответ устройства"}},
        {"read_back_silent", {Through(), MakeLinkError(LinkErrorCode::ChecksumError)}, true, {}},
    };
    for (const auto& c : cases) {
        RecorderModel model;
        ScriptedPrompts asked;
        // Set again for each case so that no password dialog is needed and only the queued read
        // failure can end the switch.
        loggedIn = true;
        password = kRightPassword;
        model.registers[kRegOperatingMode] = 1;
        model.failures[RecorderModel::kRead] = c.readFailures;
        RecorderOperations ops(model, asked, clock, {address, loggedIn, password});
        EXPECT_EQ(ops.SwitchToSetupMode(false, c.silent), 0) << c.name;
        EXPECT_EQ(asked.Texts(), c.shown) << c.name;
        // The first-read cases write no mode at all. The read-back cases write the 2 and must stop
        // before the 3.
        EXPECT_LE(model.WritesTo(kRegOperatingMode).size(), 1u) << c.name;
    }
}

TEST_F(RecorderOperationsTest, FailedModeWriteOrCancelledLoginEndsTheSwitch) {
    recorder.registers[kRegOperatingMode] = 1;
    prompts.passwords = {};  // Cancel: no message of its own
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 0);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(recorder.WritesTo(kRegOperatingMode).empty());

    loggedIn = true;
    password = kRightPassword;
    // Password and mode writes draw on the same failure queue, so the password write has to be let
    // through for the mode write to fail.
    recorder.failures[RecorderModel::kWrite] = {
        Through(), ExceptionReply(2)};  // the password passes, the mode fails
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 0);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Modbus: Exeption 2"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Error);
}

TEST_F(RecorderOperationsTest, PollingEndsAtItsLimitWithAMessage) {
    recorder.registers[kRegOperatingMode] = 1;
    loggedIn = true;
    password = kRightPassword;
    // The starting mode is read, then the recorder answers busy for longer than the limit.
    recorder.failures[RecorderModel::kRead] = {Through()};
    // The queue must outlast the polling: if it ran dry before the limit, a read-back would
    // succeed and the switch would go on.
    recorder.failures[RecorderModel::kRead].insert(recorder.failures[RecorderModel::kRead].end(),
                                                   10'000, Busy());
    EXPECT_EQ(operations.SwitchToSetupMode(false, false), 0);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{RecorderOperations::SetupModeLimitText()}));
    EXPECT_GE(clock.waited, RecorderOperations::kPollLimit);
    // The limit may be overrun by one pause at most.
    EXPECT_LE(clock.waited, RecorderOperations::kPollLimit + RecorderOperations::kPollPause);
}

// A read-back that succeeds with the old mode is no confirmation. Polling goes on as for a busy
// reply, and the 3 is not written.
TEST_F(RecorderOperationsTest, AStepNeverConfirmedEndsAtTheLimitWithoutFurtherWrites) {
    recorder.registers[kRegOperatingMode] = 1;
    recorder.ignoredWrites = {kRegOperatingMode};  // takes the write, keeps reporting 1
    loggedIn = true;
    password = kRightPassword;
    EXPECT_EQ(operations.SwitchToSetupMode(false, true), 0);
    EXPECT_TRUE(prompts.shown.empty()) << "silent";
    EXPECT_EQ(recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2}));
    EXPECT_GE(clock.waited, RecorderOperations::kPollLimit);
}

// Unlike the first read of the switch, this read retries while the recorder is busy. A failure
// gives -1, which can't be confused with modes 0 to 3, and its message carries the warning icon
// instead of the error icon.
TEST_F(RecorderOperationsTest, ModeReadRetriesWhileBusyAndReportsOtherFailures) {
    recorder.registers[kRegOperatingMode] = 1;
    recorder.failures[RecorderModel::kRead] = {Timeout(), ExceptionReply(4)};
    EXPECT_EQ(operations.ReadOperatingMode(), 1);
    EXPECT_TRUE(prompts.shown.empty());

    recorder.failures[RecorderModel::kRead] = {Busy(), WrongReply()};
    EXPECT_EQ(operations.ReadOperatingMode(), -1);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Неверный ответ устройства"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
}

TEST_F(RecorderOperationsTest, ModeReadEndsAtTheLimit) {
    // failEvery applies to each read without being used up, so only the time limit can end the
    // loop.
    recorder.failEvery[RecorderModel::kRead] = Busy();
    EXPECT_EQ(operations.ReadOperatingMode(), -1);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{RecorderOperations::ModeReadLimitText()}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
    EXPECT_GE(clock.waited, RecorderOperations::kPollLimit);
}

}  // namespace
}  // namespace tesmar
