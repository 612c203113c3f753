/*
 * Checks the login procedure that runs on a recorder session, with an in-memory recorder and
 * scripted password dialogs. The session works on a verification record, which holds the address,
 * the login flag and the password, so a login outlives the procedure that made it. A login asks
 * for a password only when the flag is clear, writes it to the recorder, and asks again if the
 * recorder rejects it. The tests then compare the dialogs, the writes and the record.
 */
#include "tesmar/recorder/recorder_session.h"

#include <gtest/gtest.h>

#include "tesmar/core/verification_record.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::RecorderBench;
using testing::RecorderModel;
using testing::ScriptedPrompts;
using testing::Timeout;

constexpr std::uint32_t kRightPassword = 0x04D2162E;  // 1234 5678
constexpr std::uint32_t kWrongPassword = 0x00010002;  // 0001 0002

class RecorderSessionTest : public ::testing::Test, public RecorderBench {
protected:
    // Builds a new procedure for each call, so whatever a second call remembers must come from the
    // record. The qualified name is needed because RecorderBench has a LogIn() member that would
    // hide the class here.
    bool Check() {
        tesmar::LogIn login(Session());
        return testing::RunAtOnce(login);
    }
};

TEST_F(RecorderSessionTest, AsksOnceThenWritesThePasswordHalvesOnEveryCall) {
    prompts.passwords = {kRightPassword};
    EXPECT_TRUE(Check());
    EXPECT_TRUE(record.loggedIn);
    EXPECT_EQ(record.password, kRightPassword);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].reg, kRegPassword);
    EXPECT_EQ(recorder.calls[0].values, (std::vector<std::int32_t>{1234, 5678}));

    // Logged in: no dialog, but the password is written again.
    EXPECT_TRUE(Check());
    EXPECT_EQ(prompts.passwordPrompts, 1);
    EXPECT_EQ(recorder.WritesTo(kRegPassword), (std::vector<std::int32_t>{1234, 1234}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(RecorderSession, KeepsAddressAndLoginInTheVerificationRecord) {
    RecorderModel recorder;
    ScriptedPrompts prompts;
    VerificationRecord record;
    RecorderSession session(recorder, prompts, record);
    // Set after the session was built: Address() must look into the record at each call, not keep
    // an early copy.
    record.modbusAddress = 5;
    EXPECT_EQ(session.Address(), 5);
    prompts.passwords = {kRightPassword};
    LogIn login(session);
    EXPECT_TRUE(testing::RunAtOnce(login));
    EXPECT_TRUE(record.loggedIn);
    EXPECT_EQ(record.password, kRightPassword);
    record.Reset();  // another recorder: the login is asked for again
    prompts.passwords = {kRightPassword};
    // The same procedure object is run a second time, so a finished login must be able to start
    // over.
    EXPECT_TRUE(testing::RunAtOnce(login));
    EXPECT_EQ(prompts.passwordPrompts, 2);
}

// The second dialog is cancelled, which ends the login as failed without a further message.
TEST_F(RecorderSessionTest, RejectedPasswordIsAskedAgainUntilCancelled) {
    prompts.passwords = {kWrongPassword};  // then the queue is empty: Cancel
    EXPECT_FALSE(Check());
    EXPECT_EQ(prompts.passwordPrompts, 2);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Ошибка пароля"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(prompts.shown[0].caption, "Поверка");
    EXPECT_FALSE(record.loggedIn);
}

TEST_F(RecorderSessionTest, RejectionWhileLoggedInClearsTheFlagAndAsksAgain) {
    record.loggedIn = true;
    record.password = kWrongPassword;
    prompts.passwords = {kRightPassword};
    EXPECT_TRUE(Check());
    EXPECT_EQ(prompts.passwordPrompts, 1);
    // First words only: 1 from the stored password, tried without a dialog, then 1234 from the one
    // entered after the rejection.
    EXPECT_EQ(recorder.WritesTo(kRegPassword), (std::vector<std::int32_t>{1, 1234}));
    EXPECT_TRUE(record.loggedIn);
}

TEST_F(RecorderSessionTest, FailedPasswordWriteShowsTheServersTextAndKeepsTheFlag) {
    record.loggedIn = true;
    record.password = kRightPassword;
    // A link failure is not a rejection, so the record stays logged in.
    recorder.failures[RecorderModel::kWrite] = {Timeout()};
    EXPECT_FALSE(Check());
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Таймаут приема пакета"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(record.loggedIn);
}

}  // namespace
}  // namespace tesmar
