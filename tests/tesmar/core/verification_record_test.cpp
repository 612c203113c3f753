/*
 * Checks the verification record: its starting values, how signals map to its elements, and what
 * Reset clears or keeps. A new record already holds the nominal values of the measuring programme,
 * and Reset must bring those back along with empty accumulators. The later tests cover the
 * tolerance multiplier and the defaults of the manual steps.
 */
#include "tesmar/core/verification_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "tesmar/core/step_results.h"

namespace tesmar {
namespace {

class VerificationRecordTest : public ::testing::Test {
protected:
    // Each test gets a new record, so changes made by one cannot reach another.
    std::unique_ptr<VerificationRecord> record = std::make_unique<VerificationRecord>();
};

TEST_F(VerificationRecordTest, StartsWithNothingKnown) {
    // Protocol output is the one switch here that starts on; -1 stands for a number not yet known.
    EXPECT_TRUE(record->protocolOutput);
    EXPECT_FALSE(record->loggedIn);
    EXPECT_EQ(record->password, 0u);
    EXPECT_EQ(record->serialNumber, -1);
    EXPECT_FALSE(record->portOpen);
    EXPECT_FALSE(record->debug);
    EXPECT_FALSE(record->simulator);
    EXPECT_EQ(record->modbusAddress, -1);
    EXPECT_EQ(record->returnPageIndex, -1);
    EXPECT_EQ(record->kind, VerificationKind::Primary);
}

TEST_F(VerificationRecordTest, StartsWithTheProgrammeLoaded) {
    EXPECT_DOUBLE_EQ(record->frequency[13].nominal, 54.008);
    EXPECT_DOUBLE_EQ(record->k0u[0].nominal, 0);
    EXPECT_DOUBLE_EQ(record->k2u[13].nominal, 7.486);
    EXPECT_DOUBLE_EQ(record->deviation[1][17].nominal, 154);
    EXPECT_DOUBLE_EQ(record->deviation[1][17].deviation, -30);
    EXPECT_DOUBLE_EQ(record->deviation[2][17].deviation, 30);
    EXPECT_DOUBLE_EQ(record->deviation[0][9].nominal, 57.74);

    // An error relative to a nominal of 0 could not be worked out, so this element is not
    // relative, unlike the one with nominal 30 below.
    const KU& triplen = record->HarmonicAt(0, 0, 3);
    EXPECT_DOUBLE_EQ(triplen.nominal, 0);
    EXPECT_FALSE(triplen.IsRelative());
    EXPECT_DOUBLE_EQ(record->HarmonicAt(0, 0, 2).nominal, 0.05);
    EXPECT_DOUBLE_EQ(record->HarmonicAt(2, 16, 11).nominal, 30);
    EXPECT_TRUE(record->HarmonicAt(2, 16, 11).IsRelative());
    EXPECT_DOUBLE_EQ(record->harmonic[1][VerificationRecord::HarmonicIndex(12, 40)].nominal, 20);

    EXPECT_DOUBLE_EQ(record->dip[0].nominal, 100);
    // The extreme of a dip starts at 0 and not at its nominal of 100.
    EXPECT_EQ(record->dip[0].extreme, 0);
    EXPECT_DOUBLE_EQ(record->overvoltage[2].nominal, 1.11);
    EXPECT_DOUBLE_EQ(record->duration[4].nominal, 59960);

    // The order holds each of the signals 0 to 17 exactly once; a repeated number would leave
    // another signal out.
    const std::array<std::int32_t, kVoltageSignalCount> order = {8,  11, 6,  9,  7,  2, 10, 0, 1,
                                                                 16, 13, 14, 17, 12, 5, 15, 3, 4};
    EXPECT_EQ(record->voltageOrder, order);
}

TEST_F(VerificationRecordTest, HarmonicElementsRunOrderByOrderWithinASignal) {
    struct Case {
        int signal;
        int order;
        int index;
    };
    // Orders 2 to 40 take 39 elements for each signal, so the index is signal * 39 + order - 2.
    // Signal 17 with order 40 gives 663 + 38 = 701, the last element of a phase.
    for (const Case c : {Case{0, 2, 0}, Case{0, 40, 38}, Case{1, 2, 39}, Case{17, 40, 701}}) {
        EXPECT_EQ(VerificationRecord::HarmonicIndex(c.signal, c.order), c.index);
    }
    EXPECT_EQ(&record->HarmonicAt(2, 1, 2), &record->harmonic[2][39]);
}

TEST_F(VerificationRecordTest, EventSignalsMapToDipOrOvervoltageAndTheirDuration) {
    struct Case {
        int signal;
        const ValueBase* level;
        const Duration* duration;
    };
    // Dips count from signal 18 and overvoltages from 23, while durations run on through both:
    // signal 23 is overvoltage 0 but duration 5.
    const Case cases[] = {{18, &record->dip[0], &record->duration[0]},
                          {22, &record->dip[4], &record->duration[4]},
                          {23, &record->overvoltage[0], &record->duration[5]},
                          {25, &record->overvoltage[2], &record->duration[7]}};
    for (const Case& c : cases) {
        // Addresses are compared because two different elements could hold equal values.
        EXPECT_EQ(&record->EventLevel(c.signal), c.level) << "signal " << c.signal;
        EXPECT_EQ(&record->EventDuration(c.signal), c.duration) << "signal " << c.signal;
    }
}

TEST_F(VerificationRecordTest, ResetForgetsRecorderAndResultsButKeepsTheRunsSettings) {
    // Each of these fields is moved off its starting value; otherwise a kept setting could not be
    // told from a reset one.
    record->loggedIn = true;
    record->password = 0x12345678;
    record->serialNumber = 42;
    record->portOpen = true;
    record->debug = true;
    record->simulator = true;
    record->modbusAddress = 7;
    record->returnPageIndex = 4;
    record->kind = VerificationKind::Periodic;
    record->protocolOutput = false;
    record->frequency[3].AddSample(53.1);
    record->deviation[2][17].AddSample(280);
    // This is a programme value and not a result; spoiling it shows that Reset loads the programme
    // again and does more than empty the accumulators.
    record->deviation[2][17].deviation = 0;
    record->HarmonicAt(1, 5, 7).AddSample(0.7);
    record->dip[1].AddSample(79);
    record->duration[7].AddSample(59900);
    record->voltageOrder.fill(0);

    record->Reset();

    // What belongs to one recorder is forgotten: the login, the password and the serial number.
    // The port, the address, the modes and the route stay.
    EXPECT_FALSE(record->loggedIn);
    EXPECT_EQ(record->password, 0u);
    EXPECT_EQ(record->serialNumber, -1);
    EXPECT_TRUE(record->portOpen);
    EXPECT_TRUE(record->debug);
    EXPECT_TRUE(record->simulator);
    EXPECT_EQ(record->modbusAddress, 7);
    EXPECT_EQ(record->returnPageIndex, 4);
    EXPECT_EQ(record->kind, VerificationKind::Periodic);
    EXPECT_FALSE(record->protocolOutput);

    EXPECT_EQ(record->frequency[3].count, 0);
    // The extreme must return to its starting value together with the count, or an old reading
    // would live on into the next run.
    EXPECT_DOUBLE_EQ(record->frequency[3].extreme, 53.004);
    EXPECT_DOUBLE_EQ(record->deviation[2][17].extreme, 286);
    EXPECT_DOUBLE_EQ(record->deviation[2][17].deviation, 30);
    EXPECT_EQ(record->HarmonicAt(1, 5, 7).count, 0);
    EXPECT_DOUBLE_EQ(record->HarmonicAt(1, 5, 7).extreme, 0.6);
    EXPECT_EQ(record->dip[1].extreme, 0);
    EXPECT_EQ(record->duration[7].count, 0);
    EXPECT_EQ(record->voltageOrder[0], 8);
}

TEST(ToleranceMultiplierFor, PrimaryIsJudgedTighter) {
    // A limit of 0.5 multiplied by 0.8 becomes 0.4 for a primary verification, while a periodic
    // one keeps 0.5.
    EXPECT_DOUBLE_EQ(ToleranceMultiplierFor(VerificationKind::Primary), 0.8);
    EXPECT_DOUBLE_EQ(ToleranceMultiplierFor(VerificationKind::Periodic), 1.0);
}

TEST(StepResults, StartWithTheDefaultsOfANewRun) {
    const StepResults r;
    EXPECT_EQ(r.temperature, "20");
    EXPECT_EQ(r.humidity, "50");
    // Climate is the only check that starts as passed, in step with the filled-in temperature and
    // humidity; the others must be confirmed first.
    EXPECT_TRUE(r.climateOk);
    EXPECT_FALSE(r.inspectionConfirmed);
    EXPECT_FALSE(r.insulationOk);
    EXPECT_FALSE(r.strengthPassed);
    EXPECT_FALSE(r.inputResistanceOk);
    EXPECT_FALSE(r.inputCapacitanceOk);
    for (const InstrumentRow& row : r.instruments) {
        EXPECT_TRUE(row.name.empty() && row.lastCheck.empty() && row.interval.empty());
    }
}

}  // namespace
}  // namespace tesmar
