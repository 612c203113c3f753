#include "tesmar/recorder/clock_setting.h"

#include <gtest/gtest.h>

#include "tesmar/recorder/recorder_time.h"
#include "tests/support/fake_seams.h"
#include "tests/support/procedure_driver.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using testing::ExceptionReply;
using testing::FakeClock;
using testing::ProcedureDriver;
using testing::RecorderModel;
using testing::ScriptedPrompts;
using testing::Through;
using testing::WrongReply;

class ClockSettingTest : public ::testing::Test {
protected:
    bool Set(std::optional<LocalTime> manual) {
        ClockSetting setting(recorder, prompts, clock, {address, loggedIn, password}, manual);
        return ProcedureDriver{clock}.Run(setting).Succeeded();
    }
    std::vector<std::int32_t> ClockWrite() const {
        for (const auto& c : recorder.calls) {
            if (c.kind == RecorderModel::kWrite && c.reg == kRegClock) {
                return c.values;
            }
        }
        return {};
    }

    RecorderModel recorder;
    ScriptedPrompts prompts;
    FakeClock clock;  // 15.12.2026 09:05:00
    std::int32_t address = 5;
    bool loggedIn = false;
    std::uint32_t password = 0;
};

TEST_F(ClockSettingTest, WritesTheSecondsSince2000HighWordFirstAfterTheLogin) {
    struct Case {
        std::string name;
        std::optional<LocalTime> manual;
        std::vector<std::int32_t> written;
    };
    const std::vector<Case> cases = {
        {"ten_seconds", LocalTime{2000, 1, 1, 0, 0, 10}, {0, 10}},
        {"high_word", LocalTime{2000, 1, 1, 18, 12, 16}, {1, 0}},
        {"pc_time", std::nullopt, {0x32B3, 0xBF3C}},  // 15.12.2026 09:05:00
    };
    for (const auto& c : cases) {
        RecorderModel model;
        ScriptedPrompts asked;
        loggedIn = false;
        asked.passwords = {model.password};
        ClockSetting setting(model, asked, clock, {address, loggedIn, password}, c.manual);
        EXPECT_TRUE(ProcedureDriver{clock}.Run(setting).Succeeded()) << c.name;
        ASSERT_EQ(model.calls.size(), 3u) << c.name;
        EXPECT_EQ(model.calls[0].reg, kRegOperatingMode) << "already in setup mode: " << c.name;
        EXPECT_EQ(model.calls[1].reg, kRegPassword) << c.name;
        EXPECT_EQ(model.calls[2].reg, kRegClock) << c.name;
        EXPECT_EQ(model.calls[2].values, c.written) << c.name;
        EXPECT_TRUE(asked.shown.empty()) << "no message on success: " << c.name;
    }
    EXPECT_EQ(FormatRecorderTime(RecorderTimeOf(RecorderSeconds(0x32B3, 0xBF3C))),
              "15.12.2026 09:05:00");
}

TEST_F(ClockSettingTest, TheModeChangeComesFirstAndNoStillLogsInAndWrites) {
    recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    prompts.passwords = {recorder.password};
    prompts.answers = {Answer::No};
    EXPECT_TRUE(Set(LocalTime{2000, 1, 1, 0, 0, 10}));
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kTextSetupModeWarning}));
    EXPECT_TRUE(recorder.WritesTo(kRegOperatingMode).empty());
    EXPECT_EQ(recorder.WritesTo(kRegPassword).size(), 1u);
    EXPECT_EQ(ClockWrite(), (std::vector<std::int32_t>{0, 10}));

    // Yes: the recorder is stepped to setup mode before the clock is written.
    RecorderModel stepped;
    stepped.registers[kRegOperatingMode] = kOperatingModeWork;
    ScriptedPrompts asked;
    ClockSetting setting(stepped, asked, clock, {address, loggedIn, password},
                         LocalTime{2000, 1, 1, 0, 0, 10});
    EXPECT_TRUE(ProcedureDriver{clock}.Run(setting).Succeeded());
    EXPECT_EQ(stepped.WritesTo(kRegOperatingMode), (std::vector<std::int32_t>{2, 3, 0}));
    EXPECT_EQ(stepped.calls.back().reg, kRegClock);
}

TEST_F(ClockSettingTest, AFailureOnTheWayWritesNoClock) {
    struct Case {
        std::string name;
        std::deque<LinkError> readFailures;
        std::deque<LinkError> writeFailures;
        std::deque<std::optional<std::uint32_t>> passwords;
        std::vector<std::string> shown;
        MessageIcon icon;
    };
    const std::uint32_t right = RecorderModel{}.password;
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
        RecorderModel model;
        ScriptedPrompts asked;
        loggedIn = false;
        model.failures[RecorderModel::kRead] = c.readFailures;
        model.failures[RecorderModel::kWrite] = c.writeFailures;
        asked.passwords = c.passwords;
        ClockSetting setting(model, asked, clock, {address, loggedIn, password},
                             LocalTime{2000, 1, 1, 0, 0, 10});
        EXPECT_FALSE(ProcedureDriver{clock}.Run(setting).Succeeded()) << c.name;
        EXPECT_EQ(asked.Texts(), c.shown) << c.name;
        for (const auto& shown : asked.shown) {
            EXPECT_EQ(shown.icon, c.icon) << c.name;
        }
        EXPECT_TRUE(model.registers.find(kRegClock) == model.registers.end()) << c.name;
    }
}

}  // namespace
}  // namespace tesmar
