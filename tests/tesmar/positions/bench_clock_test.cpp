// The clock set on every position: each recorder gets exactly what a single setting of its clock
// sends, and a fault stays in its position.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/positions/bench_run.h"
#include "tesmar/recorder/clock_setting.h"
#include "tesmar/recorder/recorder_time.h"
#include "tests/support/procedure_driver.h"
#include "tests/tesmar/positions/bench_setup.h"

namespace tesmar {
namespace {

using testing::BenchSetup;
using testing::RecorderModel;
using testing::SideBySide;
using testing::Single;
using testing::Trail;
using testing::UnitOf;

struct ClockCase {
    const char* name;
    // Without a value the time comes from the clock handed to the run.
    std::optional<LocalTime> manual;
    std::function<void(RecorderModel&)> fault;  // of position 2's recorder
    std::string expected;                       // position 2's fault; empty: it is set
    int questions;                              // the operator's questions
};

// Runs the bench once per case, then repeats each position alone on a fresh twin and compares the
// two. Only position 2 gets the fault, so positions 1 and 3 show whether it spreads.
TEST(BenchClockTest, EachPositionIsSetAsItsSingleSettingAndAFaultStaysInItsPosition) {
    const auto none = [](RecorderModel&) {};
    const ClockCase cases[] = {
        {"from the PC's clock", std::nullopt, none, "", 0},
        {"to a time typed in", LocalTime{2027, 1, 2, 3, 4, 5}, none, "", 0},
        {"silent", std::nullopt,
         [](RecorderModel& m) { m.failEvery[RecorderModel::kWrite] = testing::Timeout(); },
         "Место 2: Таймаут приема пакета", 0},
        {"refuses the clock's write", std::nullopt,
         [](RecorderModel& m) {
             // The replies are used in order: the first write goes through and the second is
             // answered with exception 2, so the fault strikes partway through the setting.
             m.failures[RecorderModel::kWrite] = {testing::Through(), testing::ExceptionReply(2)};
         },
         "Место 2: Modbus: Exeption 2", 0},
        {"refuses the password", std::nullopt, [](RecorderModel& m) { m.password = 0x11112222; },
         "Место 2: Ошибка пароля", 0},
        // Its recordings would be lost: the operator is asked for that recorder, as when alone.
        {"recording", std::nullopt,
         [](RecorderModel& m) { m.registers[kRegOperatingMode] = kOperatingModeWork; }, "", 1},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSetup b;
        b.BuildThree();
        b.clock.now = {2026, 12, 18, 10, 0, 7};
        b.Connect();
        // Injected only after Connect, so that the fault meets the clock setting and not the
        // connecting.
        c.fault(b.recorders[2]);
        BenchRun run(*b.bench, b.clock, SetClockEach(b.clock, c.manual));
        SideBySide::Run(run, b.queue);
        const std::vector<int> all{1, 2, 3};
        const std::vector<int> others{1, 3};
        // The recording case has an empty expected fault, so position 2 must still be set after
        // its one question.
        EXPECT_EQ(run.Succeeded(), c.expected.empty() ? all : others);
        EXPECT_EQ(b.bench->Position(2)->Fault(), c.expected);
        EXPECT_EQ(b.prompts.shown.size(), static_cast<std::size_t>(c.questions));
        // Positions 1 and 3 may share address 1 because they sit on different ports.
        const std::map<int, std::string> addresses{{1, "1"}, {2, "2"}, {3, "1"}};
        for (const auto& [number, address] : addresses) {
            SCOPED_TRACE("position " + std::to_string(number));
            Single twin(UnitOf(number), address);
            if (number == 2) {
                c.fault(twin.model);
            }
            // The twin must see the same PC time as the bench, or the cases without a typed time
            // would write different seconds and the trails would differ.
            twin.clock.now = b.clock.now;
            ClockSetting setting(twin.session, twin.clock, c.manual);
            testing::ProcedureDriver{twin.clock}.Run(setting);
            // Checked for the faulty position too: it must have got as far as its single setting
            // does under the same fault, and no further.
            EXPECT_EQ(Trail(b.recorders[number]), Trail(twin.model));
            const auto written = b.recorders[number].registers;
            // A position that failed is left out, since its clock registers need not have been
            // written.
            if (c.expected.empty() || number != 2) {
                // The clock is a count of seconds split over two registers, high half first: 65541
                // seconds would be held as 1 and 5. Joining them back proves the time itself,
                // which matching trails alone would not.
                EXPECT_EQ(RecorderTimeOf(
                              RecorderSeconds(written.at(kRegClock), written.at(kRegClock + 1))),
                          c.manual.value_or(b.clock.now));
            }
        }
    }
}

// A position taken out before takes no part; the others are set.
TEST(BenchClockTest, APositionOutOfTheRunsIsNotSet) {
    BenchSetup b;
    b.BuildThree();
    b.Connect();
    b.bench->Position(3)->LeaveOut();
    // Connect has already exchanged with this recorder, so the count is taken after it; an equal
    // count later means the run sent nothing at all to position 3.
    const std::size_t calls = b.recorders[3].calls.size();
    BenchRun run(*b.bench, b.clock, SetClockEach(b.clock, std::nullopt));
    SideBySide::Run(run, b.queue);
    EXPECT_EQ(run.Succeeded(), (std::vector<int>{1, 2}));
    EXPECT_EQ(b.recorders[3].calls.size(), calls);
    // The model holds no clock register until one is written, so its absence confirms that no time
    // was set.
    EXPECT_FALSE(b.recorders[3].registers.contains(kRegClock));
}

}  // namespace
}  // namespace tesmar
