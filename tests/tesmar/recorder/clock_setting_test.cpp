/*
 * Runs the procedure that sets the recorder's clock against an in-memory recorder and checks both
 * the words written and the order of the calls. The course is a read of the operating mode, a
 * change to setup mode if the recorder is working and the user agrees, a login, and last the clock
 * write. A failure at the mode read, the login or the clock write must leave the clock register
 * untouched.
 */
#include "tesmar/recorder/clock_setting.h"

#include <gtest/gtest.h>

#include "tesmar/recorder/recorder_time.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::ExceptionReply;
using testing::RecorderBench;
using testing::RecorderModel;
using testing::Through;
using testing::WrongReply;

class ClockSettingTest : public ::testing::Test, public RecorderBench {
protected:
    // Without a manual time the procedure takes the time from the bench's clock.
    bool Set(std::optional<LocalTime> manual) {
        ClockSetting setting(Session(), clock, manual);
        return driver.Run(setting).Succeeded();
    }
    // Returns the words of the first write to the clock register, or an empty list if there was
    // none.
    std::vector<std::int32_t> ClockWrite() const {
        for (const auto& c : recorder.calls) {
            if (c.kind == RecorderModel::kWrite && c.reg == kRegClock) {
                return c.values;
            }
        }
        return {};
    }
};

TEST_F(ClockSettingTest, WritesTheSecondsSince2000HighWordFirstAfterTheLogin) {
    struct Case {
        std::string name;
        std::optional<LocalTime> manual;
        std::vector<std::int32_t> written;
    };
    // The high_word case sits on the carry: 18:12:16 is 64800 + 720 + 16 = 65536 seconds, so the
    // low word wraps to 0 and the high word becomes 1.
    const std::vector<Case> cases = {
        {"ten_seconds", LocalTime{2000, 1, 1, 0, 0, 10}, {0, 10}},
        {"high_word", LocalTime{2000, 1, 1, 18, 12, 16}, {1, 0}},
        {"pc_time", std::nullopt, {0x32B3, 0xBF3C}},  // 15.12.2026 09:05:00
    };
    for (const auto& c : cases) {
        // A bench per case, since a login or a call trail left by the previous case would change
        // the expected trail.
        RecorderBench b;
        b.prompts.passwords = {b.recorder.password};
        ClockSetting setting(b.Session(), b.clock, c.manual);
        EXPECT_TRUE(b.driver.Run(setting).Succeeded()) << c.name;
        EXPECT_EQ(b.CallTrail(), (std::vector<std::string>{"read 518", "write 2", "write 690"}))
            << "already in setup mode: " << c.name;
        EXPECT_EQ(b.recorder.calls.back().values, c.written) << c.name;
        EXPECT_TRUE(b.prompts.shown.empty()) << "no message on success: " << c.name;
    }
    // Turns the pc_time words back into text, which ties the two hexadecimal constants to the date
    // they stand for.
    EXPECT_EQ(FormatRecorderTime(RecorderTimeOf(RecorderSeconds(0x32B3, 0xBF3C))),
              "15.12.2026 09:05:00");
}

TEST_F(ClockSettingTest, TheModeChangeComesFirstAndNoStillLogsInAndWrites) {
    recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    prompts.passwords = {recorder.password};
    prompts.answers = {Answer::No};
    EXPECT_TRUE(Set(LocalTime{2000, 1, 1, 0, 0, 10}));
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kTextSetupModeWarning}));
    // No refuses the mode change alone: the mode register stays unwritten while the login and the
    // clock write still go ahead.
    EXPECT_TRUE(recorder.WritesTo(kRegOperatingMode).empty());
    EXPECT_EQ(recorder.WritesTo(kRegPassword).size(), 1u);
    EXPECT_EQ(ClockWrite(), (std::vector<std::int32_t>{0, 10}));

    // Yes: the recorder is stepped to setup mode before the clock is written.
    RecorderBench stepped;
    // Logged in beforehand, so no password has to be scripted for this bench.
    stepped.LogIn();
    stepped.recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    ClockSetting setting(stepped.Session(), stepped.clock, LocalTime{2000, 1, 1, 0, 0, 10});
    EXPECT_TRUE(stepped.driver.Run(setting).Succeeded());
    // The mode is not set in one write. It passes through 2 and 3 before 0, and the order matters
    // to the check.
    EXPECT_EQ(stepped.recorder.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2, 3, 0}));
    EXPECT_EQ(stepped.recorder.calls.back().reg, kRegClock);
}

TEST_F(ClockSettingTest, AFailureOnTheWayWritesNoClock) {
    struct Case {
        std::string name;
        // Failures are taken from the front, one per call of that kind, and Through() lets a call
        // pass. In clock_write the login's write passes and the second write, the clock's, gets
        // the exception.
        std::deque<LinkError> readFailures;
        std::deque<LinkError> writeFailures;
        std::deque<std::optional<std::uint32_t>> passwords;
        std::vector<std::string> shown;
        MessageIcon icon;
    };
    const std::uint32_t right = RecorderModel{}.password;
    // In login_cancelled the empty password queue stands for a dismissed dialog: the run fails
    // without a message.
    const std::vector<Case> cases = {
        {"mode_read",
         {WrongReply()},
         {},
         {right},
         {"Неверный ответ устройства"},
         MessageIcon::Error},
        {"login_cancelled", {}, {}, {}, {}, MessageIcon::None},
        {"clock_write",
         {},
         {Through(), ExceptionReply(2)},
         {right},
         {"Modbus: Exeption 2"},
         MessageIcon::None},
    };
    for (const auto& c : cases) {
        RecorderBench b;
        b.recorder.failures[RecorderModel::kRead] = c.readFailures;
        b.recorder.failures[RecorderModel::kWrite] = c.writeFailures;
        b.prompts.passwords = c.passwords;
        ClockSetting setting(b.Session(), b.clock, LocalTime{2000, 1, 1, 0, 0, 10});
        EXPECT_FALSE(b.driver.Run(setting).Succeeded()) << c.name;
        EXPECT_EQ(b.prompts.Texts(), c.shown) << c.name;
        for (const auto& shown : b.prompts.shown) {
            EXPECT_EQ(shown.icon, c.icon) << c.name;
        }
        // The register map has no clock entry until something is stored there. The check uses find
        // because operator[] would itself create the entry.
        EXPECT_TRUE(b.recorder.registers.find(kRegClock) == b.recorder.registers.end()) << c.name;
    }
}

}  // namespace
}  // namespace tesmar
