/*
 * Drives a measurement run of one voltage signal against a simulated recorder and a simulated
 * clock, checking the calls it makes, the time it takes and what it leaves in the record. A run is
 * started, then ticked until its step is finished; it prepares the recorder, lets it settle, sums
 * repeated block reads and adds one averaged sample per quantity at the end. The step tells
 * whether the procedure got through, the outcome whether the values are within tolerance, so a run
 * can succeed with a failed signal. A second fixture puts the switch to setup mode first.
 */
#include "tesmar/recorder/measurement_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tesmar/recorder/setup_mode_switch.h"
#include "tests/support/measured_readings.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;
using testing::Busy;
using testing::ExceptionReply;
using testing::HarmonicRegister;
using testing::MainBlockRegister;
using testing::RecorderBench;
using testing::RecorderModel;
using testing::ServeNominalReadings;
using testing::Through;
using testing::Timeout;
using testing::WrongReply;

// Calls every accumulator of a voltage signal.
void ForEachValue(VerificationRecord& record, int s, const std::function<void(ValueBase&)>& f) {
    // Three values belong to the signal as a whole, the rest to one phase each. The sample-count
    // checks below see only what is visited here, so a quantity added to the record must be added
    // here too.
    f(record.frequency[s]);
    f(record.k0u[s]);
    f(record.k2u[s]);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        f(record.deviation[phase][s]);
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            f(record.HarmonicAt(phase, s, order));
        }
    }
}

// Joins the simulated bench with one run at a time. The record and the recorder's registers
// outlive a run, so a test that measures several times must clear whatever it counts, such as the
// call log and the prompts, between the runs.
class MeasurementRunTest : public ::testing::Test, public RecorderBench {
protected:
    // The bench starts logged in, so the preparation finds a usable password; a test of a refused
    // login has to clear record.loggedIn itself.
    MeasurementRunTest() : RecorderBench(3) { LogIn(); }

    void ServeNominal(int s) { ServeNominalReadings(recorder, s); }

    MeasurementRun NewRun(int s) {
        // Signals 0 to 5 are measured in the triangle connection and signals from 6 on in the star
        // connection.
        const MeasurementScheme& scheme = s < 6 ? kTriangleMeasurement : kStarMeasurement;
        return MeasurementRun(Session(), clock, record, scheme, s);
    }

    // Runs a signal against nominal readings; `tamper` changes the readings first.
    Step Measure(
        int s, const std::function<void()>& tamper = [] {}) {
        // The order matters: the nominal readings overwrite registers, so they must be served
        // before the tampering, and both must be in place before the run reads anything.
        ServeNominal(s);
        tamper();
        run.emplace(NewRun(s));
        return driver.Run(*run);
    }

    // The model logs only calls that got through. A read answered by a scripted failure is missing
    // here, which is why runs with retries still show exactly 60 entries.
    std::vector<int> MeasuredRegisters() const {
        std::vector<int> regs;
        for (const auto& c : recorder.calls) {
            if (c.kind == RecorderModel::kMeasure) {
                regs.push_back(c.reg);
            }
        }
        return regs;
    }

    // No accumulator of the signal holds a sample.
    void ExpectNoSample(int s) {
        // An ASSERT inside the lambda leaves only that call of the lambda, so the remaining
        // accumulators are still visited and one bad value does not hide the others. An
        // accumulator without samples has its extreme equal to its nominal value.
        ForEachValue(record, s, [](ValueBase& v) {
            ASSERT_EQ(v.count, 0);
            ASSERT_EQ(v.extreme, v.nominal);
        });
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->Outcome(), SignalState::NotTested);
    }

    // Empty until the first measurement. Each measurement replaces the run, and the last one stays
    // here so that its outcome and progress can be examined after the driver has returned.
    std::optional<MeasurementRun> run;
};

TEST_F(MeasurementRunTest, PreparesTheRecorderThenReadsEveryBlockFifteenTimesInRotation) {
    // One signal of each connection is enough to see both scheme codes: 1 for the triangle, 0 for
    // the star.
    for (const int s : {0, 6}) {
        // The checks below index the log from 0, so the calls of the signal measured before must
        // be gone.
        recorder.calls.clear();
        const auto started = clock.monotonic;
        ASSERT_TRUE(Measure(s).Succeeded()) << s;

        // Login, scheme, login, nominal voltage, then only reads.
        ASSERT_GE(recorder.calls.size(), 4u);
        EXPECT_EQ(recorder.calls[0].reg, kRegPassword);
        EXPECT_EQ(recorder.calls[1].reg, kRegConnectionScheme);
        EXPECT_EQ(recorder.calls[1].values.front(), s == 0 ? 1 : 0);
        EXPECT_EQ(recorder.calls[2].reg, kRegPassword);
        EXPECT_EQ(recorder.calls[3].reg, kRegNominalVoltage);
        EXPECT_EQ(recorder.calls[3].values.front(), kVoltageSignals[s].nominalVoltageCode);

        const std::vector<int> reads = MeasuredRegisters();
        ASSERT_EQ(reads.size(), 60u);
        EXPECT_EQ(recorder.calls.size(), 64u);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            // Four blocks in rotation, fifteen rounds: 4 * 15 = 60 reads, and with the four
            // preparing writes 64 calls. Read 1 is the harmonics of phase A, read 4 the main
            // block, read 5 phase A again.
            const int expected[] = {kRegHarmonicsPhaseA, kRegHarmonicsPhaseB, kRegHarmonicsPhaseC,
                                    kRegMainBlock};
            ASSERT_EQ(reads[i], expected[i % 4]) << "read " << i + 1;
        }
        EXPECT_EQ(recorder.calls.back().values.size(), 10u);
        EXPECT_EQ(recorder.calls[4].values.size(), 39u);

        // The first timer interval, the 10-second settle with its interval, 59 intervals.
        EXPECT_EQ(clock.monotonic - started, 71s);
        // Progress counts completed reads, not seconds: the 11 seconds of settling do not show in
        // it.
        EXPECT_EQ(run->Progress(), 60);
        EXPECT_EQ(run->Outcome(), SignalState::Passed);
        // Fifteen reads of a block end up as one sample, not fifteen.
        ForEachValue(record, s, [](ValueBase& v) { ASSERT_EQ(v.count, 1); });
        // Compared with a margin because adding fifteen equal readings and dividing by fifteen may
        // leave a rounding error.
        EXPECT_NEAR(record.deviation[1][s].extreme, kVoltageSignals[s].voltage[1], 1e-9);
        EXPECT_TRUE(prompts.shown.empty());
    }
}

TEST_F(MeasurementRunTest, EachSampleIsTheSumOfItsReadsDividedByFifteen) {
    ServeNominal(12);
    run.emplace(NewRun(12));
    // The main block is read at ticks 4, 8, ..., 60; the first seven give 46.00 Hz and 3.00 %,
    // the other eight 46.30 Hz and 3.30 %.
    Step step = driver.Start(*run);
    while (!step.Finished()) {
        // The registers are set before each tick from the number of main blocks already read. With
        // 6 read, the seventh still gets 4600; with 7 read, the eighth and all later ones get
        // 4630. Registers hold hundredths, so 4630 is 46.30 Hz.
        const std::vector<int> reads = MeasuredRegisters();
        const auto mainReads = std::count(reads.begin(), reads.end(), kRegMainBlock);
        recorder.registers[MainBlockRegister(0)] = mainReads < 7 ? 4600 : 4630;
        recorder.registers[MainBlockRegister(3)] = mainReads < 7 ? 300 : 330;
        step = driver.TickAfter(*run, step);
    }
    // For the frequency (322.0 + 370.4) / 15 = 46.16 Hz, and for K2U (21.0 + 26.4) / 15 = 3.16 %.
    // Keeping only the last or the farthest reading would give 46.30 and 3.30 instead.
    EXPECT_NEAR(record.frequency[12].extreme, (7 * 46.0 + 8 * 46.3) / 15, 1e-9);
    EXPECT_NEAR(record.k2u[12].extreme, (7 * 3.0 + 8 * 3.3) / 15, 1e-9);
}

TEST_F(MeasurementRunTest, StartForgetsTheSignalsEarlierResults) {
    ASSERT_TRUE(Measure(2).Succeeded());
    run.emplace(NewRun(2));
    // Only started, not ticked: the old sample must be gone before the first exchange with the
    // recorder, so that an abandoned run cannot leave the earlier verdict standing.
    driver.Start(*run);
    ExpectNoSample(2);
    EXPECT_EQ(record.frequency[1].count, 0) << "other signals untouched";
}

// Readings just inside and just outside a tolerance, and quantities a page does not judge.
TEST_F(MeasurementRunTest, EachPageJudgesItsOwnQuantities) {
    record.kind = VerificationKind::Periodic;  // the edges below are the normal tolerances
    // Each row changes one register of an otherwise nominal signal. Values are in hundredths, so
    // 5402 against 5403 shows on which side of a 0.01 Hz step the limit lies. Rows with a gross
    // error and an expected pass, such as 900 for the unbalance of signal 11, show that the
    // quantity is left out of the verdict there.
    const struct Case {
        const char* what;
        int signal;
        int reg;
        std::int32_t value;
        SignalState expected;
    } cases[] = {
        {"frequency inside", 13, MainBlockRegister(0), 5402, SignalState::Passed},
        {"frequency outside", 13, MainBlockRegister(0), 5403, SignalState::Failed},
        {"frequency outside, triangle", 5, MainBlockRegister(0), 5002, SignalState::Failed},
        {"frequency not judged from 14", 14, MainBlockRegister(0), 5100, SignalState::Passed},
        {"K2U inside", 12, MainBlockRegister(3), 344, SignalState::Passed},
        {"K2U outside", 12, MainBlockRegister(3), 345, SignalState::Failed},
        {"K0U outside", 12, MainBlockRegister(2), 400, SignalState::Failed},
        {"unbalance not judged below 12", 11, MainBlockRegister(3), 900, SignalState::Passed},
        {"unbalance never judged on the triangle", 0, MainBlockRegister(2), 900,
         SignalState::Passed},
        {"voltage C outside", 9, MainBlockRegister(9), 5700, SignalState::Failed},
        {"voltage inside (0.2 %)", 9, MainBlockRegister(9), 5763, SignalState::Passed},
        {"harmonic 40 of B outside", 3, HarmonicRegister(1, 40), 36, SignalState::Failed},
        {"harmonic 40 of B inside", 3, HarmonicRegister(1, 40), 35, SignalState::Passed},
        {"relative harmonic inside (5 %)", 15, HarmonicRegister(2, 2), 0, SignalState::Passed},
    };
    for (const Case& c : cases) {
        // The run has to succeed even where the outcome is Failed: a value out of tolerance is a
        // result, not a broken procedure.
        ASSERT_TRUE(Measure(c.signal, [&] { recorder.registers[c.reg] = c.value; }).Succeeded())
            << c.what;
        EXPECT_EQ(run->Outcome(), c.expected) << c.what;
    }
}

// The run judges within the tolerances of the record's kind: 80 % of them for a primary one.
TEST_F(MeasurementRunTest, ThePrimaryKindNarrowsTheTolerancesOfARun) {
    // The readings lie between the narrowed and the full tolerance, so the same number passes in a
    // periodic verification and fails in a primary one. A reading nearer to nominal or farther
    // away would give the same verdict for both kinds and prove nothing.
    const struct Case {
        const char* what;
        int signal;
        int reg;
        std::int32_t value;
    } cases[] = {
        {"frequency 0.019 Hz off", 8, MainBlockRegister(0), 4702},
        {"K2U 0.3 off", 12, MainBlockRegister(3), 344},
        {"voltage 0.2 % off", 9, MainBlockRegister(9), 5763},
        {"harmonic 40 of B 0.05 off", 3, HarmonicRegister(1, 40), 35},
    };
    for (const Case& c : cases) {
        for (const VerificationKind kind :
             {VerificationKind::Periodic, VerificationKind::Primary}) {
            record.kind = kind;
            // The signal is measured anew for each kind. Starting the run resets its accumulators,
            // so the second verdict does not rest on the sample of the first.
            ASSERT_TRUE(Measure(c.signal, [&] { recorder.registers[c.reg] = c.value; }).Succeeded())
                << c.what;
            EXPECT_EQ(run->Outcome(), kind == VerificationKind::Periodic ? SignalState::Passed
                                                                         : SignalState::Failed)
                << c.what << (kind == VerificationKind::Periodic ? ", periodic" : ", primary");
        }
    }
}

TEST_F(MeasurementRunTest, TheUnbalancedStarSignalsFailOnTheirUnbalanceAlone) {
    for (int s = 6; s < kVoltageSignalCount; ++s) {
        // Adds 1.00 to the nominal K0U rather than setting a fixed value, because the nominal
        // reading may differ from signal to signal.
        Measure(s, [&] { recorder.registers[MainBlockRegister(2)] += 100; });
        EXPECT_EQ(run->Outcome(), s >= 12 ? SignalState::Failed : SignalState::Passed) << s;
        EXPECT_EQ(record.k0u[s].count, 1) << "measured and kept either way";
    }
}

TEST_F(MeasurementRunTest, BusyRepliesAreRepeatedAfterAPauseWithoutTouchingTheSums) {
    // Busy on the scheme write, then a burst on the first read and one mid-run.
    recorder.failures[RecorderModel::kWrite] = {Through(), Busy()};
    // Two busy answers precede the first read; then 1 + 30 = 31 reads go through before five more
    // busy answers, in the middle of a round of blocks.
    recorder.failures[RecorderModel::kMeasure] = {Busy(), Busy(), Through()};
    for (int i = 0; i < 30; ++i) {
        recorder.failures[RecorderModel::kMeasure].push_back(Through());
    }
    for (int i = 0; i < 5; ++i) {
        recorder.failures[RecorderModel::kMeasure].push_back(Busy());
    }
    const auto started = clock.monotonic;
    ASSERT_TRUE(Measure(12).Succeeded());
    EXPECT_EQ(run->Outcome(), SignalState::Passed);
    EXPECT_TRUE(prompts.shown.empty()) << "busy is never shown";
    EXPECT_EQ(MeasuredRegisters().size(), 60u);
    // One busy write, two busy answers at the start and five later make 8 pauses of 100 ms, so the
    // run takes 71.8 s. A busy answer costs only its pause, not a whole timer interval.
    EXPECT_EQ(clock.monotonic - started, 71s + 8 * 100ms);
    // The whole preparation was repeated: the password went twice more.
    EXPECT_EQ(recorder.WritesTo(kRegPassword).size(), 3u);
    EXPECT_NEAR(record.frequency[12].extreme, 46.0, 1e-9);
}

TEST_F(MeasurementRunTest, OtherFailuresOfferRetryThatRepeatsTheSameStep) {
    // A timeout and exception 4 are put to the operator here, whereas OperatingModeRead waits both
    // out silently. The two procedures sort link errors differently.
    const struct Case {
        const char* where;
        std::function<void()> script;
        const char* text;
    } cases[] = {
        {"scheme write",
         [&] {
             recorder.failures[RecorderModel::kWrite] = {Through(), WrongReply()};
         },
         "Неверный ответ устройства"},
        {"first read", [&] { recorder.failures[RecorderModel::kMeasure] = {Timeout()}; },
         "Таймаут приема пакета"},
        {"a later read",
         [&] {
             // Read 38 fails after 37 good ones. The retry has to repeat that read of that block
             // and keep the sums, so the log still holds 60 reads in total.
             recorder.failures[RecorderModel::kMeasure] = std::deque(37, Through());
             recorder.failures[RecorderModel::kMeasure].push_back(ExceptionReply(4));
         },
         "Modbus: Exeption 4"},
    };
    for (const Case& c : cases) {
        // Fresh prompts make the count of one message hold for each case, and also bring back the
        // default answer, with which the run goes on.
        prompts = {};
        recorder.calls.clear();
        const auto started = clock.monotonic;
        ASSERT_TRUE(Measure(7, c.script).Succeeded()) << c.where;
        ASSERT_EQ(prompts.shown.size(), 1u) << c.where;
        EXPECT_EQ(prompts.shown[0].text, c.text);
        EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::RetryCancel);
        EXPECT_EQ(prompts.shown[0].caption, "Поверка");
        EXPECT_EQ(MeasuredRegisters().size(), 60u) << c.where;
        EXPECT_EQ(clock.monotonic - started, 72s) << c.where << ": retried a second later";
        EXPECT_EQ(run->Outcome(), SignalState::Passed) << c.where;
    }
}

TEST_F(MeasurementRunTest, CancelOnAFailureLeavesTheSignalWithoutASample) {
    // The number of reads that succeed before the failure: none, one, some in the middle, and all
    // but the last. Even with 59 of 60 reads done the partial sums must not become a sample.
    for (const int failAt : {0, 1, 37, 59}) {
        prompts = {};
        prompts.answers = {Answer::Cancel};
        recorder.calls.clear();
        const Step end = Measure(8, [&] {
            recorder.failures[RecorderModel::kMeasure] = std::deque(failAt, Through());
            recorder.failures[RecorderModel::kMeasure].push_back(Timeout());
        });
        EXPECT_EQ(end.kind, Step::Kind::Failed) << failAt;
        EXPECT_EQ(MeasuredRegisters().size(), static_cast<std::size_t>(failAt));
        ExpectNoSample(8);
    }
}

TEST_F(MeasurementRunTest, ARefusedLoginEndsTheRunBeforeAnyWrite) {
    // The fixture has logged in already, so this makes the run ask for the password again.
    record.loggedIn = false;
    prompts.passwords = {};  // the operator cancels the password dialog
    EXPECT_EQ(Measure(0).kind, Step::Kind::Failed);
    EXPECT_TRUE(recorder.WritesTo(kRegConnectionScheme).empty());
    EXPECT_TRUE(MeasuredRegisters().empty());
    ExpectNoSample(0);
}

// The operator's Cancel may come between any two steps: before the preparation, during the
// settle, between reads, during a busy pause, after a retried failure, before the last read.
TEST_F(MeasurementRunTest, CancelBetweenAnyTwoStepsLeavesNoSample) {
    for (const int ticks : {0, 1, 2, 30, 31, 33, 60}) {
        ServeNominal(17);
        // The queue is filled again for each round, since the round before may have stopped with
        // entries left. The preparation takes tick 1 and the first read tick 2, so tick 30 makes
        // read 29, tick 31 meets the busy answer and tick 33 the timeout.
        recorder.failures[RecorderModel::kMeasure] = std::deque(29, Through());
        recorder.failures[RecorderModel::kMeasure].push_back(Busy());
        recorder.failures[RecorderModel::kMeasure].push_back(Through());
        recorder.failures[RecorderModel::kMeasure].push_back(Timeout());
        run.emplace(NewRun(17));
        Step step = driver.Start(*run);
        for (int i = 0; i < ticks; ++i) {
            step = driver.TickAfter(*run, step);
        }
        ASSERT_FALSE(step.Finished()) << ticks;
        run->Cancel();
        ExpectNoSample(17);
    }
}

TEST_F(MeasurementRunTest, TheSimulatorFinishesAtTheFirstTickWithZeroSamples) {
    record.simulator = true;
    const Step step = Measure(4);
    EXPECT_TRUE(step.Succeeded());
    EXPECT_EQ(driver.ticks, 1);
    EXPECT_TRUE(recorder.calls.empty());
    ForEachValue(record, 4, [](ValueBase& v) { ASSERT_EQ(v.count, 1); });
    // Simulated readings are zeros, far from the nominal values, so the sample becomes the extreme
    // and the signal fails although the run succeeds.
    EXPECT_EQ(record.frequency[4].extreme, 0.0);
    EXPECT_EQ(record.deviation[0][4].extreme, 0.0);
    EXPECT_EQ(run->Outcome(), SignalState::Failed);
}

// "Switch to setup mode, then measure" as one procedure: the switch asks first and the
// measuring part, with its reset of the signal, begins only once the switch has succeeded.
class MeasurementAfterSetupModeTest : public MeasurementRunTest {
protected:
    MeasurementAfterSetupModeTest() {
        // Work mode gives the switch something to do.
        recorder.registers[kRegOperatingMode] = kOperatingModeWork;
        ServeNominal(kSignal);
    }

    MeasurementRun NewComposedRun() {
        // The run gets the switch by pointer, so the switch must exist for as long as the run is
        // driven.
        return MeasurementRun(Session(), clock, record, kTriangleMeasurement, kSignal,
                              &toSetupMode);
    }

    // The trail without the password writes, each measurement read as "measure".
    std::vector<std::string> TrailBeforeReads() const {
        std::vector<std::string> trail = CallTrail(false);
        // The sixty block reads are dropped so that the order of the few preparing calls can be
        // compared as a whole.
        trail.erase(std::remove_if(trail.begin(), trail.end(),
                                   [](const std::string& call) {
                                       return call.starts_with(RecorderModel::kMeasure);
                                   }),
                    trail.end());
        return trail;
    }

    static constexpr int kSignal = 1;
    // Asking for confirmation is what makes the warning appear, and lets a test answer No to it.
    SetupModeSwitch toSetupMode{Session(), clock, {.askConfirmation = true, .silent = false}};
};

TEST_F(MeasurementAfterSetupModeTest, TheSwitchRunsFirstAndTheMeasurementBeginsOnlyAfterIt) {
    // A marker sample: it must survive the switching and vanish when the measuring part resets the
    // signal.
    record.frequency[kSignal].AddSample(49.0);
    run.emplace(NewComposedRun());
    Step step = driver.Start(*run);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{kTextSetupModeWarning}))
        << "the warning comes at once";
    EXPECT_FALSE(run->Measuring());
    EXPECT_EQ(record.frequency[kSignal].count, 1) << "not reset while switching";
    // Progress stays at 0 while switching, so it counts only the measuring part.
    while (!run->Measuring()) {
        ASSERT_FALSE(step.Finished());
        EXPECT_EQ(run->Progress(), 0);
        step = driver.TickAfter(*run, step);
    }
    EXPECT_EQ(record.frequency[kSignal].count, 0) << "reset as the measuring part begins";
    EXPECT_EQ(run->Progress(), 0);
    while (!step.Finished()) {
        step = driver.TickAfter(*run, step);
    }
    ASSERT_TRUE(step.Succeeded());
    EXPECT_EQ(run->Progress(), MeasurementRun::kReadTicks);
    EXPECT_EQ(run->Outcome(), SignalState::Passed);
    EXPECT_EQ(MeasuredRegisters().size(), 60u);
    const std::string scheme = "write " + std::to_string(kRegConnectionScheme);
    const std::string voltage = "write " + std::to_string(kRegNominalVoltage);
    // One read, then three writes each followed by a read-back, and only then the scheme and the
    // voltage.
    EXPECT_EQ(TrailBeforeReads(),
              (std::vector<std::string>{"read 518", "write 518", "read 518", "write 518",
                                        "read 518", "write 518", "read 518", scheme, voltage}));
}

TEST_F(MeasurementAfterSetupModeTest, DecliningTheWarningStillMeasuresWithoutTheSwitch) {
    // No to the warning is not a failure: the run skips the switch and measures in the mode it
    // found, after a single read.
    prompts.answers = {Answer::No};
    run.emplace(NewComposedRun());
    ASSERT_TRUE(driver.Run(*run).Succeeded());
    EXPECT_TRUE(run->Measuring());
    EXPECT_EQ(run->Outcome(), SignalState::Passed);
    EXPECT_EQ(recorder.registers[kRegOperatingMode], kOperatingModeWork);
    EXPECT_EQ(TrailBeforeReads(),
              (std::vector<std::string>{"read 518", "write " + std::to_string(kRegConnectionScheme),
                                        "write " + std::to_string(kRegNominalVoltage)}));
}

TEST_F(MeasurementAfterSetupModeTest, AFailedSwitchLeavesTheSignalAsItWas) {
    // The switch fails at its first read, at the read that follows its first write, and at the
    // login. Each must end the whole run before the measuring part touches the signal.
    const struct Case {
        const char* name;
        std::deque<LinkError> readFailures;
        std::deque<std::optional<std::uint32_t>> passwords;
    } cases[] = {
        {"mode read", {Timeout()}, {}},
        {"read-back", {Through(), WrongReply()}, {}},
        {"login cancelled", {}, {std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case that scripts a password answer starts logged out; the others must reach
        // their read failure without a dialog.
        record.loggedIn = c.passwords.empty();
        // The read-back case fails after a write, so the mode is put back before the next case.
        recorder.registers[kRegOperatingMode] = kOperatingModeWork;
        recorder.calls.clear();
        // Reset first, so that the marker is the only sample and the count of 1 below holds in
        // each round.
        record.frequency[kSignal].Reset();
        record.frequency[kSignal].AddSample(49.0);
        recorder.failures[RecorderModel::kRead] = c.readFailures;
        prompts.passwords = c.passwords;
        run.emplace(NewComposedRun());
        EXPECT_EQ(driver.Run(*run).kind, Step::Kind::Failed);
        EXPECT_FALSE(run->Measuring());
        EXPECT_EQ(run->Progress(), 0);
        EXPECT_EQ(record.frequency[kSignal].count, 1);
        EXPECT_EQ(record.frequency[kSignal].extreme, 49.0);
        EXPECT_TRUE(MeasuredRegisters().empty());
        EXPECT_TRUE(recorder.WritesTo(kRegConnectionScheme).empty());
        EXPECT_FALSE(prompts.waitCursor);
    }
}

TEST_F(MeasurementAfterSetupModeTest, CancelDuringTheSwitchEndsItAndTouchesNothing) {
    record.frequency[kSignal].AddSample(49.0);
    run.emplace(NewComposedRun());
    const Step step = driver.Start(*run);
    ASSERT_FALSE(step.Finished());
    EXPECT_TRUE(prompts.waitCursor);
    // Cancelling the run has to reach the switch inside it, since the switch holds the wait cursor
    // at this point.
    run->Cancel();
    EXPECT_FALSE(prompts.waitCursor) << "the switch was told";
    EXPECT_FALSE(run->Measuring());
    EXPECT_EQ(record.frequency[kSignal].count, 1);
}

TEST_F(MeasurementAfterSetupModeTest, TheSimulatorMeasuresWithoutAnySwitch) {
    // The switch is skipped altogether, including its warning, and the run ends at its first tick.
    record.simulator = true;
    run.emplace(NewComposedRun());
    EXPECT_TRUE(driver.Run(*run).Succeeded());
    EXPECT_EQ(driver.ticks, 1);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(prompts.shown.empty());
}

// Items are counted within a page, so the last item of the star page is 11 although the star
// signals are numbered from 6 on.
TEST(ItemAfterRunTest, MovesOnExceptFromThePagesLastItem) {
    EXPECT_EQ(ItemAfterRun(SignalPage::Triangle, 0), 1);
    EXPECT_EQ(ItemAfterRun(SignalPage::Triangle, 4), 5);
    EXPECT_EQ(ItemAfterRun(SignalPage::Triangle, 5), 5);
    EXPECT_EQ(ItemAfterRun(SignalPage::Star, 10), 11);
    EXPECT_EQ(ItemAfterRun(SignalPage::Star, 11), 11);
}

}  // namespace
}  // namespace tesmar
