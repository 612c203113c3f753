/*
 * Checks the reading of the recorder's clock beside the PC's against an in-memory recorder. Each
 * test prepares the bench's registers, failures or simulator flag, calls Read(), and then looks at
 * the returned texts, the prompts and the recorded calls.
 */
#include "tesmar/recorder/clock_reading.h"

#include <gtest/gtest.h>

#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using testing::Busy;
using testing::RecorderBench;
using testing::RecorderModel;

class ClockReadingTest : public ::testing::Test, public RecorderBench {
protected:
    // Builds a new ClockReading per call over the bench's shared state, so calls and prompts add
    // up across several reads in one test.
    std::optional<ClockTexts> Read() {
        ClockReading reading(Session(), clock, record);
        testing::RunAtOnce(reading);
        return reading.Texts();
    }
};

TEST_F(ClockReadingTest, ShowsTheRecorderAndThePcSideBySide) {
    struct Case {
        std::int32_t high, low;
        std::string recorder;
    };
    // The pair is a 32-bit count of seconds since 01.01.2000, high word first: 0x3193 * 65536 +
    // 0x2F54 = 831729492, which is 9626 days and 11:58:12.
    for (const auto& c : {Case{0, 0, "01.01.2000 00:00:00"}, Case{0, 10, "01.01.2000 00:00:10"},
                          Case{0x3193, 0x2F54, "10.05.2026 11:58:12"}}) {
        recorder.registers[kRegClock] = c.high;
        recorder.registers[kRegClock + 1] = c.low;
        const auto texts = Read();
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->recorder, c.recorder);
        EXPECT_EQ(texts->computer, "15.12.2026 09:05:00");
    }
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(recorder.calls.back().kind, RecorderModel::kRead);
    EXPECT_EQ(recorder.calls.back().reg, kRegClock);
}

TEST_F(ClockReadingTest, AFailedReadIsShownPlainAndStopsTheRefresh) {
    recorder.failures[RecorderModel::kRead] = {Busy()};
    EXPECT_FALSE(Read().has_value());
    ASSERT_EQ(prompts.Texts(), (std::vector<std::string>{"Modbus: Exeption 6"}));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(prompts.shown[0].caption, "Поверка");
}

TEST_F(ClockReadingTest, TheSimulatorShowsOnlyThePcTime) {
    record.simulator = true;
    const auto texts = Read();
    ASSERT_TRUE(texts.has_value());
    // The texts are present with an empty recorder part, which differs from a failed read, where
    // there are no texts.
    EXPECT_EQ(texts->recorder, "");
    EXPECT_EQ(texts->computer, "15.12.2026 09:05:00");
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
}  // namespace tesmar
