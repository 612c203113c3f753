/*
 * Checks how a verification record turns into the list of failed checks and the Russian sentence
 * that gives the reasons. Golden record files are loaded, judged by FailedChecks and worded by
 * FailureReasons, and the verdict is compared with the one in the protocol generated from the same
 * record. Further tests edit loaded records to pin down the order of the manual checks, the
 * tolerances of each kind and the numbering of signals.
 */
#include "tesmar/registry/failed_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/protocol/record_file.h"
#include "tests/tesmar/protocol/golden_files.h"

namespace tesmar {
namespace {

using testing::GoldenPath;

std::string Reasons(const RecordFile& file) {
    return FailureReasons(FailedChecks({file.record, file.steps, file.states}));
}

TEST(FailedChecks, ReasonsNameTheChecksAndTheirSignals) {
    // A check without signals gets no signal list. The wording switches between singular and
    // plural separately for the checks and for the signals of each check, and the numbers are
    // printed as given.
    EXPECT_EQ(FailureReasons({{"внешний осмотр", {}}}), "Не пройдена проверка: внешний осмотр");
    EXPECT_EQ(FailureReasons({{"провалы и перенапряжения", {20, 23}}}),
              "Не пройдена проверка: провалы и перенапряжения, сигналы 20, 23");
    EXPECT_EQ(FailureReasons({{"отклонение частоты", {4}}, {"провалы и перенапряжения", {25}}}),
              "Не пройдены проверки: отклонение частоты, сигнал 4; провалы и перенапряжения, "
              "сигнал 25");
}

// The registry's verdict is the protocol's: every record of the protocol's goldens is judged the
// same way by both, and the failed ones name what the protocol marks as failed.
TEST(FailedChecks, AgreeWithTheProtocolsConclusion) {
    const struct {
        const char* record;
        const char* reasons;  // empty: passed
    } cases[] = {
        {"periodic_all_pass", ""},
        {"primary_all_manual", ""},
        {"triangle_only", ""},
        {"no_voltage_signals", ""},
        {"failed_inspection", "Не пройдена проверка: внешний осмотр"},
        {"failed_insulation", "Не пройдена проверка: сопротивление изоляции"},
        {"phase_b_beyond_tolerance", "Не пройдена проверка: отклонение напряжения, сигнал 1"},
        {"tested_without_samples",
         "Не пройдены проверки: отклонение напряжения, сигнал 4; отклонение частоты, сигнал 4; "
         "провалы и перенапряжения, сигналы 20, 25"},
        {"result_signals",
         "Не пройдены проверки: отклонение напряжения, сигналы 1, 15; несимметрия напряжений, "
         "сигнал 13; гармонические составляющие напряжения, сигналы 1, 13; провалы и "
         "перенапряжения, сигнал 24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const RecordFile file = LoadRecordFile(GoldenPath(std::string(c.record) + ".json"));
        const std::vector<FailedCheck> failed =
            FailedChecks({file.record, file.steps, file.states});
        // A passed record has an empty list, for which the expected text is simply empty;
        // FailureReasons is not called for it.
        EXPECT_EQ(failed.empty() ? "" : FailureReasons(failed), c.reasons);

        const std::string protocol = ProtocolDocument({file.record, file.steps, file.states},
                                                      ProtocolForm::Final, file.localTime);
        // The verb must follow the closing bracket directly, so a conclusion with a negation
        // between them does not count as passed.
        const bool protocolPassed = protocol.find(
                                        "(&nbsp;&nbsp;&nbsp;&nbsp;) соответствуют "
                                        "требованиям ТУ 3319") != std::string::npos;
        EXPECT_EQ(failed.empty(), protocolPassed);
    }
}

// As in the protocol, the first failed manual check ends the verification: what follows it is
// not judged, and a periodic verification has no insulation or input-circuit checks.
TEST(FailedChecks, FirstFailedManualCheckEndsTheVerification) {
    // This record also fails measured checks, as the table above shows. Their absence from the
    // reasons below proves that a failed manual check hides them.
    RecordFile file = LoadRecordFile(GoldenPath("result_signals.json"));
    file.record.kind = VerificationKind::Primary;
    file.steps.inspectionConfirmed = true;
    file.steps.insulationOk = true;
    file.steps.strengthPassed = false;
    // Fails together with the strength check, so the first expectation shows that strength is
    // judged before the input circuits.
    file.steps.inputCapacitanceOk = false;
    EXPECT_EQ(Reasons(file), "Не пройдена проверка: электрическая прочность изоляции");

    file.steps.strengthPassed = true;
    EXPECT_EQ(Reasons(file), "Не пройдена проверка: параметры входных цепей");

    // The input capacitance is still marked as failed here, so insulation must come before the
    // input circuits to be the only reason.
    file.steps.insulationOk = false;
    EXPECT_EQ(Reasons(file), "Не пройдена проверка: сопротивление изоляции");

    RecordFile periodic = LoadRecordFile(GoldenPath("periodic_all_pass.json"));
    periodic.steps.insulationOk = false;
    periodic.steps.strengthPassed = false;
    periodic.steps.inputResistanceOk = false;
    EXPECT_TRUE(FailedChecks({periodic.record, periodic.steps, periodic.states}).empty());
}

// A primary verification allows 80 % of the periodic errors: each record is judged with its own
// kind's tolerances.
TEST(FailedChecks, JudgeEachRecordWithItsOwnKindsTolerances) {
    RecordFile file = LoadRecordFile(GoldenPath("periodic_all_pass.json"));
    Frequency& frequency = file.record.frequency[0];
    const double tolerance = frequency.Tolerance(kPeriodicToleranceMultiplier);
    // Drops the golden samples so that the one added next alone decides the verdict.
    frequency.Reset();
    // With the periodic tolerance of 0.02 Hz this is a deviation of 0.018 Hz: inside 0.02, but
    // outside the 0.016 Hz of a primary verification.
    frequency.AddSample(frequency.nominal + 0.9 * tolerance);

    EXPECT_TRUE(FailedChecks({file.record, file.steps, file.states}).empty());
    file.record.kind = VerificationKind::Primary;
    // A primary verification judges these manual checks too, and one failure would end it before
    // the frequency is reached.
    file.steps.insulationOk = file.steps.strengthPassed = true;
    file.steps.inputResistanceOk = file.steps.inputCapacitanceOk = true;
    EXPECT_EQ(Reasons(file), "Не пройдена проверка: отклонение частоты, сигнал 1");
}

// The numbers 24 to 26 stand for the signal indexes 23 to 25.
TEST(FailedChecks, UntestedSignalsAreNumberedFromOne) {
    const RecordFile file = LoadRecordFile(GoldenPath("dips_without_overvoltages.json"));
    EXPECT_EQ(UntestedSignals({file.record, file.steps, file.states}),
              (std::vector<int>{24, 25, 26}));
}

}  // namespace
}  // namespace tesmar
