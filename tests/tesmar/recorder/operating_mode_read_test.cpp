#include "tesmar/recorder/operating_mode_read.h"

#include <gtest/gtest.h>

#include "tesmar/recorder/recorder_polling.h"
#include "tests/support/fake_seams.h"
#include "tests/support/procedure_driver.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::ExceptionReply;
using testing::FakeClock;
using testing::ProcedureDriver;
using testing::RecorderModel;
using testing::ScriptedPrompts;
using testing::Timeout;
using testing::WrongReply;

TEST(OperatingModeReadTest, RetriesWhileBusyAndReportsOtherFailures) {
    struct Case {
        std::string name;
        std::deque<LinkError> failures;
        int mode;
        std::vector<std::string> shown;
        int pauses;
    };
    const std::vector<Case> cases = {
        {"at_once", {}, 1, {}, 0},
        {"busy_then_read", {Timeout(), ExceptionReply(4), Busy()}, 1, {}, 3},
        {"busy_then_failure", {Busy(), WrongReply()}, -1, {"Неверный ответ устройства"}, 1},
        {"exception_2", {ExceptionReply(2)}, -1, {"Modbus: Exeption 2"}, 0},
    };
    for (const auto& c : cases) {
        RecorderModel recorder;
        ScriptedPrompts prompts;
        FakeClock clock;
        const std::int32_t address = 5;
        recorder.registers[kRegOperatingMode] = 1;
        recorder.failures[RecorderModel::kRead] = c.failures;
        OperatingModeRead read(recorder, prompts, address);
        EXPECT_EQ(ProcedureDriver{clock}.Run(read).Succeeded(), c.mode >= 0) << c.name;
        EXPECT_EQ(read.Mode(), c.mode) << c.name;
        EXPECT_EQ(prompts.Texts(), c.shown) << c.name;
        for (const auto& shown : prompts.shown) {
            EXPECT_EQ(shown.icon, MessageIcon::Warning) << c.name;
        }
        EXPECT_EQ(clock.monotonic.time_since_epoch(), c.pauses * kPollPause) << c.name;
    }
}

TEST(OperatingModeReadTest, EndsAtTheLimit) {
    RecorderModel recorder;
    ScriptedPrompts prompts;
    FakeClock clock;
    const std::int32_t address = 5;
    recorder.failEvery[RecorderModel::kRead] = Busy();
    OperatingModeRead read(recorder, prompts, address);
    EXPECT_FALSE(ProcedureDriver{clock}.Run(read).Succeeded());
    EXPECT_EQ(read.Mode(), -1);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{OperatingModeRead::LimitText()}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
    EXPECT_GE(clock.monotonic.time_since_epoch(), kPollLimit - kPollPause);
    EXPECT_LE(clock.monotonic.time_since_epoch(), kPollLimit);
}

}  // namespace
}  // namespace tesmar
