/*
 * Drives the recorder with typed requests, without any line framing, and checks its registers,
 * access rules, clock and event log. Each test starts with a fresh recorder on a fake clock.
 * Writing settings needs a login first, the mode moves one step at a time with busy periods
 * between, and events are kept only in operating mode once the start minute is reached. The
 * fixture's StartRecording goes through that sequence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/emulators/recorder/recorder_fixture.h"

namespace emu::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using Words = std::vector<std::uint16_t>;

TEST_F(RecorderTest, IdentifiesItselfWithModelAndSerialNumber) {
    const Identification id = recorder.Identify();
    EXPECT_EQ(id.exception, 0);
    EXPECT_THAT(id.values, ElementsAre(208, 2, 0, 0, 0, 0, 0x00012345));
    // 32-bit values take two registers with the high word first, so 0x00012345 reads as 0x0001,
    // 0x2345.
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegSerialNumber, 2).words,
                ElementsAre(0x0001, 0x2345));

    RecorderSettings older = Settings();
    older.model = tesmar::kRecorderModelVm713;
    Recorder vm713(older, clock, calibrator, measuring);
    EXPECT_EQ(vm713.Identify().values[1], 1u);
}

TEST_F(RecorderTest, RightPasswordReadsBackAndLogsIn) {
    // Write reads the same registers back in the same request, which is how a client learns
    // whether the password was right.
    const Answer a = Write(tesmar::kRegPassword, {1234, 5678});
    EXPECT_THAT(a.words, ElementsAre(1234, 5678));
    EXPECT_TRUE(recorder.Status().loggedIn);
}

TEST_F(RecorderTest, WrongPasswordReadsBackAllOnesAndLogsOut) {
    // Logging in first makes the logout visible; a fresh recorder would be logged out anyway.
    LogIn();
    const Answer a = Write(tesmar::kRegPassword, {1234, 5679});
    // A wrong password is answered normally, and only the all-ones echo tells the client about it.
    EXPECT_EQ(a.exception, 0);
    EXPECT_THAT(a.words, ElementsAre(65535, 65535));
    EXPECT_FALSE(recorder.Status().loggedIn);
    EXPECT_EQ(Write(tesmar::kRegConnectionScheme, {1}).exception, exception_code::kIllegalFunction);
}

TEST_F(RecorderTest, HalfAPasswordIsRefused) {
    EXPECT_EQ(Write(tesmar::kRegPassword, {1234}).exception, exception_code::kIllegalAddress);
    // Starting at the second register is refused as well: both words must be written together,
    // from the first one on.
    EXPECT_EQ(Write(tesmar::kRegPassword + 1, {5678, 0}).exception,
              exception_code::kIllegalAddress);
    EXPECT_FALSE(recorder.Status().loggedIn);
}

TEST_F(RecorderTest, WritesAreRefusedUntilLoggedIn) {
    EXPECT_EQ(Write(tesmar::kRegOperatingMode, {1}).exception, exception_code::kIllegalFunction);
    EXPECT_EQ(Write(tesmar::kRegClock, {0, 10}).exception, exception_code::kIllegalFunction);
    EXPECT_EQ(Write(tesmar::kRegNominalVoltage, {22000}).exception,
              exception_code::kIllegalFunction);
    EXPECT_EQ(recorder
                  .WriteBlock(tesmar::kBlockEventConfiguration,
                              tesmar::kEventConfigurationOffsets[0], {1})
                  .exception,
              exception_code::kIllegalFunction);
    EXPECT_EQ(recorder.Status().mode, 0);
    // Reading needs no login, and the value shows that the refused write left the register alone.
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegNominalVoltage, 1).words, ElementsAre(0));
}

TEST_F(RecorderTest, ModeAcceptsOnlyTheNextValueAndIsBusyAfterLeavingOperatingMode) {
    LogIn();
    // From mode 0 only 1 is allowed: 2 would skip a step, and 0 would repeat the current mode.
    EXPECT_EQ(Write(tesmar::kRegOperatingMode, {2}).exception, exception_code::kIllegalValue);
    EXPECT_EQ(Write(tesmar::kRegOperatingMode, {0}).exception, exception_code::kIllegalValue);

    // Starting to record answers at once, so the mode can be read back right away.
    EXPECT_THAT(Write(tesmar::kRegOperatingMode, {1}).words, ElementsAre(1));
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegOperatingMode, 1).words, ElementsAre(1));

    // The write that leaves operating mode is itself still answered; the busy period begins with
    // the next request and covers every kind of read below.
    EXPECT_THAT(Write(tesmar::kRegOperatingMode, {2}).words, ElementsAre(2));
    EXPECT_EQ(recorder.ReadHolding(tesmar::kRegOperatingMode, 1).exception, exception_code::kBusy);
    EXPECT_EQ(recorder.Identify().exception, exception_code::kBusy);
    EXPECT_EQ(recorder.ReadMeasured(tesmar::kRegMainBlock, tesmar::kMainBlockCount).exception,
              exception_code::kBusy);
    // The fixture sets 200 ms of busy time. At 199 ms the recorder still refuses, and at exactly
    // 200 ms it answers again.
    Advance(std::chrono::milliseconds(199));
    EXPECT_EQ(Write(tesmar::kRegOperatingMode, {3}).exception, exception_code::kBusy);
    Advance(std::chrono::milliseconds(1));
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegOperatingMode, 1).words, ElementsAre(2));

    // The modes form a ring, so 3 is followed by 0, and each of these steps is busy too.
    for (std::uint16_t next : {3, 0}) {
        EXPECT_THAT(Write(tesmar::kRegOperatingMode, {next}).words, ElementsAre(next));
        EXPECT_EQ(recorder.ReadHolding(tesmar::kRegOperatingMode, 1).exception,
                  exception_code::kBusy);
        Advance(std::chrono::milliseconds(200));
    }
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegOperatingMode, 1).words, ElementsAre(0));
}

TEST_F(RecorderTest, ClockRunsFromLocalTimeAndCanBeSet) {
    // FakeClock starts at 2026-12-15 09:05:00.
    const std::uint32_t start = 9845u * 86400 + 9 * 3600 + 5 * 60;
    auto read = [&] {
        const Words w = recorder.ReadHolding(tesmar::kRegClock, 2).words;
        return (std::uint32_t{w.at(0)} << 16) | w.at(1);
    };
    EXPECT_EQ(read(), start);
    Advance(std::chrono::milliseconds(2500));
    // Parts of a second are dropped: 2.5 s moves the reading by 2.
    EXPECT_EQ(read(), start + 2);

    LogIn();
    EXPECT_THAT(Write(tesmar::kRegClock, {0, 10}).words, ElementsAre(0, 10));
    Advance(std::chrono::seconds(5));
    EXPECT_EQ(read(), 15u);

    // Half a clock value is refused, like half a password, so the two words cannot come from
    // different times.
    EXPECT_EQ(Write(tesmar::kRegClock, {0}).exception, exception_code::kIllegalAddress);
    EXPECT_EQ(Write(tesmar::kRegClock + 1, {0, 0}).exception, exception_code::kIllegalAddress);
}

TEST_F(RecorderTest, StoresTheRecordingRegisters) {
    LogIn();
    const std::vector<std::pair<std::uint16_t, Words>> writes = {
        {tesmar::kRegDipsProgrammeName, {61135, 58850, 60144, 224, 8192}},
        {tesmar::kRegConnectionScheme, {1}},
        {tesmar::kRegNominalVoltage, {22000}},
        {769, {0}},
        {tesmar::kRegClockDay, {9846}},
        {tesmar::kRegRecordingStart, {546, 546}},
        {774, {7, 8}},
        {778, {9, 10}},
        {782, {11, 12}},
        {673, {0}},
    };
    // The echo alone could be a copy of the request, so the values are read again separately.
    for (const auto& [first, values] : writes) {
        EXPECT_EQ(Write(first, values).words, values) << first;
        EXPECT_EQ(recorder.ReadHolding(first, static_cast<std::uint16_t>(values.size())).words,
                  values)
            << first;
    }
}

TEST_F(RecorderTest, UnknownAndReadOnlyRegistersAreRefused) {
    LogIn();
    EXPECT_EQ(recorder.ReadHolding(4, 1).exception, exception_code::kIllegalAddress);
    // Register 518 is readable, but the range starts at 517, and one bad register refuses the
    // whole range.
    EXPECT_EQ(recorder.ReadHolding(517, 2).exception, exception_code::kIllegalAddress);
    // A count of zero is reported as a bad value, not as a bad address.
    EXPECT_EQ(recorder.ReadHolding(0, 0).exception, exception_code::kIllegalValue);
    EXPECT_EQ(Write(tesmar::kRegSerialNumber, {0, 1}).exception, exception_code::kIllegalAddress);
    EXPECT_EQ(Write(675, {1}).exception, exception_code::kIllegalAddress);
    // A refused write changes nothing, not even its valid part.
    EXPECT_EQ(Write(tesmar::kRegConnectionScheme, {1, 1}).exception,
              exception_code::kIllegalAddress);
    // The write part is valid and only the read range is wrong, so both have to be checked before
    // anything is stored.
    EXPECT_EQ(recorder.WriteRead(tesmar::kRegConnectionScheme, {1}, 675, 1).exception,
              exception_code::kIllegalAddress);
    EXPECT_THAT(recorder.ReadHolding(tesmar::kRegConnectionScheme, 1).words, ElementsAre(0));
    EXPECT_EQ(recorder.ReadMeasured(tesmar::kRegMainBlock + 5, tesmar::kMainBlockCount).exception,
              exception_code::kIllegalAddress);
    EXPECT_EQ(recorder.ReadMeasured(100, 1).exception, exception_code::kIllegalAddress);
}

// A double outside the target type's range has no defined conversion to an integer, so values must
// be limited before the cast: too large becomes 65535, negative becomes 0.
TEST_F(RecorderTest, MeasuredValuesStayInsideSixteenBits) {
    measuring.Errors().voltagePercent[0] = 1e300;
    measuring.Errors().frequency = -1e300;
    const Answer main = recorder.ReadMeasured(tesmar::kRegMainBlock, tesmar::kMainBlockCount);
    EXPECT_EQ(main.words.at(tesmar::kMainWordVoltageA), 65535);
    EXPECT_EQ(main.words.at(tesmar::kMainWordFrequency), 0);
}

TEST_F(RecorderTest, StoresTheEventConfiguration) {
    LogIn();
    const Words words = {65535, 65535, 750, 500};
    EXPECT_FALSE(recorder.WriteBlock(tesmar::kBlockEventConfiguration, 0x111A, words).IsRefusal());
    EXPECT_EQ(recorder.ReadBlock(tesmar::kBlockEventConfiguration, 0x111A, 4).words, words);
    // Seventeen words from 0x11F0 would reach 0x1200, and the write is refused as a whole.
    EXPECT_EQ(recorder.WriteBlock(tesmar::kBlockEventConfiguration, 0x11F0, Words(17, 1)).exception,
              exception_code::kIllegalAddress);
    EXPECT_EQ(recorder.WriteBlock(0x30001, 0x1000, {1}).exception, exception_code::kIllegalAddress);
}

TEST_F(RecorderTest, EventsAreLoggedOnlyFromTheRecordingsStartMinute) {
    calibrator.Select(19);  // dip to 20 % of 220 V for 100 ms
    // With automatic play on, the selected event would also enter the log by itself and upset the
    // expected words.
    recorder.SetAutoPlay(false);
    EXPECT_FALSE(recorder.Play(*calibrator.Event())) << "setup mode records nothing";

    // Minute 61 begins at second 3660. One mode step brings the clock from 3629 to 3630, still
    // before the start, and the 31 s added further down take it to 3661.
    SetSecondOfDay(3629);
    StartRecording(61);
    EXPECT_TRUE(recorder.Status().recording);
    EXPECT_FALSE(recorder.Play(*calibrator.Event())) << "before the start minute";
    EXPECT_EQ(
        recorder.ReadBlock(tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, 32).exception,
        exception_code::kNoMoreData);

    Advance(std::chrono::seconds(31));
    EXPECT_TRUE(recorder.Play(*calibrator.Event()));
    EXPECT_TRUE(recorder.Play(Overvoltage(1.3, 40)));

    const Answer block =
        recorder.ReadBlock(tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, 32);
    ASSERT_EQ(block.words.size(), 32u);
    // Each event is a duration word in units of 10 ms and a level word. The top two bits of the
    // level give the kind, 0x4000 for a dip and 0x8000 for an overvoltage, and the rest is volts
    // times 25. 100 ms and 44 V give 10 and 1100; 40 ms and 1.3 * 220 = 286 V give 4 and 7150.
    EXPECT_THAT(Words(block.words.begin(), block.words.begin() + 5),
                ElementsAre(10, 0x4000 | 1100, 4, 0x8000 | 7150, 0));
    EXPECT_THAT(Words(block.words.begin() + 5, block.words.begin() + 16), Each(0))
        << "unused events";
    EXPECT_THAT(Words(block.words.begin() + 16, block.words.end()), Each(0xFFFF))
        << "no events, but they would read as dips and overvoltages";
    EXPECT_EQ(
        recorder.ReadBlock(tesmar::kBlockEventLogFirst + 1, tesmar::kEventLogOffset, 32).exception,
        exception_code::kNoMoreData);
}

TEST_F(RecorderTest, SelectedEventPlaysItselfOnceTheRecordingStarts) {
    calibrator.Select(25);  // overvoltage 1.11 for 59.96 s
    SetSecondOfDay(3630);
    StartRecording(62);
    // Recording starts at minute 62, second 3720. The clock stands at 3631 after the mode step, so
    // 88 s reach 3719, one second too early.
    Advance(std::chrono::seconds(88));
    EXPECT_EQ(
        recorder.ReadBlock(tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, 32).exception,
        exception_code::kNoMoreData);
    Advance(std::chrono::seconds(1));
    const Words words =
        recorder.ReadBlock(tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, 2).words;
    // 59.96 s is 5996 units of 10 ms, and 1.11 * 220 = 244.2 V times 25 is 6105.
    EXPECT_THAT(words, ElementsAre(5996, 0x8000 | 6105));
    EXPECT_EQ(recorder.Status().events, 1u) << "played once per recording";
}

TEST_F(RecorderTest, EventLogSpansBlocksOfEightAndANewRecordingClearsIt) {
    recorder.SetAutoPlay(false);
    SetSecondOfDay(0);
    StartRecording(0);
    // Eight events fill the first block, so the ninth opens the second.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(recorder.Play(Dip(30, 20000)));
    }
    const Words second =
        recorder.ReadBlock(tesmar::kBlockEventLogFirst + 1, tesmar::kEventLogOffset, 32).words;
    // A dip of 30 % leaves 154 V, and 154 * 25 = 3850; the zero after it is the next, unused slot.
    EXPECT_THAT(Words(second.begin(), second.begin() + 3), ElementsAre(2000, 0x4000 | 3850, 0));
    EXPECT_EQ(
        recorder.ReadBlock(tesmar::kBlockEventLogFirst + 2, tesmar::kEventLogOffset, 32).exception,
        exception_code::kNoMoreData);
    EXPECT_EQ(recorder.ReadBlock(tesmar::kBlockEventLogFirst, 0, 32).exception,
              exception_code::kIllegalAddress);

    // Goes on through modes 2 and 3 to 0, because the mode cannot step back; entering operating
    // mode again then empties the log.
    StepModeTo(0);
    StepModeTo(tesmar::kOperatingModeWork);
    EXPECT_EQ(recorder.Status().events, 0u);
}

TEST_F(RecorderTest, EventValuesBeyondFourteenBitsStayOutOfTheKindBits) {
    recorder.SetAutoPlay(false);
    SetSecondOfDay(0);
    StartRecording(0);
    // 880 * 25 = 22000 is 0x55F0, which would set the dip bit, and 200 s is 20000 units. Both
    // exceed 16383, so both are held at 0x3FFF.
    ASSERT_TRUE(recorder.Play(Overvoltage(4, 200000)));  // 880 V for 200 s
    ASSERT_TRUE(recorder.Play(Overvoltage(1e300, 1e300)));
    EXPECT_THAT(recorder.ReadBlock(tesmar::kBlockEventLogFirst, tesmar::kEventLogOffset, 4).words,
                ElementsAre(0x3FFF, 0x8000 | 0x3FFF, 0x3FFF, 0x8000 | 0x3FFF));
}

}  // namespace
}  // namespace emu::testing
