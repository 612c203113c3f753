// Pins the protocol files and result documents byte for byte, from the records in golden/.
// Regenerate with TESMAR_UPDATE_GOLDEN=1 and read every changed golden before committing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/result_document.h"
#include "tests/support/fake_seams.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::ExpectMatchesGolden;
using testing::GoldenPath;
using testing::ReadBytes;

// One row of the table below. The record is named without its .json extension, since that name
// also goes into the test's name, while golden and fileName are complete. The same record may
// appear once for each form.
struct ProtocolCase {
    const char* record;
    ProtocolForm form;
    const char* golden;
    const char* fileName;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the golden's name for a
// case instead of the raw bytes of the struct.
void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << c.golden;
}

class ProtocolGolden : public ::testing::TestWithParam<ProtocolCase> {};

// Follows from serial number 123 and the moment 15.12.2026 09:05, which the records used for the
// final form have in common. A new final case with another number or time needs a name of its own.
constexpr const char* kFinalName = "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm";

// Writes a stored record through the whole path, from loading to the file on disk, and compares
// bytes. The loaded file is not const because WriteProtocol takes the record by modifiable
// reference and may fill in a serial number.
TEST_P(ProtocolGolden, WritesTheExpectedFile) {
    const ProtocolCase& c = GetParam();
    RecordFile file = LoadRecordFile(GoldenPath(std::string(c.record) + ".json"));
    testing::TempFolder base;
    testing::FakeClock clock;
    // The clock shows the moment stored with the record. With the real time, both the file name
    // and the dates in the document would differ from the golden at each run.
    clock.now = file.localTime;
    testing::ScriptedPrompts prompts;
    testing::RecordingShell shell;

    const ProtocolOutcome outcome = WriteProtocol(file.record, file.steps, file.states, c.form,
                                                  {base.path(), clock, prompts, shell});

    ASSERT_EQ(outcome.status, ProtocolStatus::Written);
    EXPECT_EQ(outcome.file, base.path() / "Protocol" / c.fileName);
    ExpectMatchesGolden(ReadBytes(outcome.file), c.golden);
    // An interim protocol gets no record beside it, so there is nothing to reissue and the test
    // ends here.
    if (c.form == ProtocolForm::Interim) {
        EXPECT_FALSE(std::filesystem::exists(RecordFileBeside(outcome.file)));
        return;
    }

    // The record kept beside the protocol issues the same protocol again, byte for byte.
    RecordFile kept = LoadRecordFile(RecordFileBeside(outcome.file));
    // The second copy goes to another folder because its name is the same: in the first folder it
    // would replace the file it is compared with. The clock still shows the record's moment.
    testing::TempFolder again;
    const ProtocolOutcome reissued = WriteProtocol(kept.record, kept.steps, kept.states, c.form,
                                                   {again.path(), clock, prompts, shell});
    ASSERT_EQ(reissued.status, ProtocolStatus::Written);
    EXPECT_EQ(ReadBytes(reissued.file), ReadBytes(outcome.file));
}

INSTANTIATE_TEST_SUITE_P(
    Records, ProtocolGolden,
    ::testing::Values(
        ProtocolCase{"periodic_all_pass", ProtocolForm::Final, "periodic_all_pass.htm", kFinalName},
        ProtocolCase{"primary_all_manual", ProtocolForm::Final, "primary_all_manual.htm",
                     kFinalName},
        ProtocolCase{"failed_inspection", ProtocolForm::Final, "failed_inspection.htm", kFinalName},
        ProtocolCase{"failed_insulation", ProtocolForm::Final, "failed_insulation.htm", kFinalName},
        ProtocolCase{"failed_climate", ProtocolForm::Final, "failed_climate.htm", kFinalName},
        ProtocolCase{"failed_climate", ProtocolForm::Interim, "failed_climate_interim.htm",
                     "tmp.htm"},
        ProtocolCase{"interim", ProtocolForm::Interim, "interim.htm", "tmp.htm"},
        ProtocolCase{"triangle_only", ProtocolForm::Final, "triangle_only.htm", kFinalName},
        ProtocolCase{"no_voltage_signals", ProtocolForm::Final, "no_voltage_signals.htm",
                     kFinalName},
        ProtocolCase{"dips_without_overvoltages", ProtocolForm::Final,
                     "dips_without_overvoltages.htm", kFinalName},
        ProtocolCase{"no_dips_no_overvoltages", ProtocolForm::Final, "no_dips_no_overvoltages.htm",
                     kFinalName},
        ProtocolCase{"phase_b_beyond_tolerance", ProtocolForm::Final,
                     "phase_b_beyond_tolerance.htm", kFinalName},
        ProtocolCase{"tested_without_samples", ProtocolForm::Final, "tested_without_samples.htm",
                     kFinalName}),
    [](const auto& info) {
        // The form is part of the name because failed_climate is used for both forms, giving
        // failed_climate_final and failed_climate_interim; GoogleTest requires unique names within
        // a suite.
        return std::string(info.param.record) + "_" +
               (info.param.form == ProtocolForm::Final ? "final" : "interim");
    });

class ResultGolden : public ::testing::TestWithParam<int> {};

// The parameter is both the signal asked for and part of the golden's name, so 18 is compared with
// result_signal_18.html. A new value needs its golden file first. No protocol is written here:
// ResultDocument returns the text.
TEST_P(ResultGolden, ShowsTheExpectedTables) {
    const RecordFile file = LoadRecordFile(GoldenPath("result_signals.json"));
    ExpectMatchesGolden(ResultDocument(file.record, GetParam(), file.record.kind),
                        "result_signal_" + std::to_string(GetParam()) + ".html");
}

INSTANTIATE_TEST_SUITE_P(Signals, ResultGolden, ::testing::Values(0, 12, 14, 18, 23));

}  // namespace
}  // namespace tesmar
