#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"
#include "tests/e2e/whole_verification.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/program_run.h"

namespace tesmar::testing {
namespace {

int Occurrences(const std::string& protocol, const std::string& utf8) {
    const std::string text = HtmlToWindows1251(utf8);
    int count = 0;
    for (auto at = protocol.find(text); at != std::string::npos; at = protocol.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// What Finish left in the protocol folder: the final protocol, opened for the operator, its PDF
// and the record kept beside it, from which tesmar-protocol issues the very same protocol again.
class WizardWholeRunTest : public ::testing::Test {
protected:
    // The wizard over the emulator, with its command-line `arguments`.
    WizardSession& Start(const std::vector<std::string>& arguments = {}) {
        return session.emplace(std::vector<std::string>{}, arguments);
    }

    RecordFile FinishedFiles() {
        const WizardSession& s = *session;
        protocol = s.FinalProtocolPath();
        EXPECT_FALSE(protocol.empty()) << "no final protocol";
        EXPECT_EQ(s.shell.opened, std::vector{protocol});
        EXPECT_TRUE(ReadBytes(PdfFileBeside(protocol)).starts_with("%PDF-")) << "no PDF beside";
        RecordFile file = LoadRecordFile(RecordFileBeside(protocol));
        EXPECT_EQ(file.record.kind, s.record.kind);
        EXPECT_EQ(file.record.serialNumber, s.record.serialNumber);
        return file;
    }

    void ExpectStates(const RecordFile& file, const WholeVerification& plan) const {
        for (int signal = 0; signal < kSignalCount; ++signal) {
            const SignalPlace place = PlaceOfSignal(signal);
            EXPECT_EQ(file.states.ItemState(place.page, place.item), plan.Expected(signal))
                << "signal " << signal + 1;
        }
    }

    void ExpectReissuedAlike() const {
        const std::filesystem::path base = session->folder.path().toStdString();
        const std::filesystem::path again = base / "again";
        std::filesystem::create_directory(again);
        const ProgramRun run = RunProgram(
            TESMAR_PROTOCOL_TOOL,
            "'" + RecordFileBeside(protocol).string() + "' --dir '" + again.string() + "'", base);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string issued = ReadBytes(protocol);
        ASSERT_FALSE(issued.empty());
        EXPECT_TRUE(ReadBytes(again / "Protocol" / protocol.filename()) == issued)
            << "the re-issued protocol differs from the wizard's";
    }

    std::optional<WizardSession> session;
    std::filesystem::path protocol;
};

TEST_F(WizardWholeRunTest, APrimaryVerificationOfAll26SignalsIsIssuedAgainAlikeFromItsRecord) {
    // The frequency of triangle signal 3 and phase B of star signal 8 are out of tolerance.
    const WholeVerification plan{.kind = VerificationKind::Primary,
                                 .errors = {{2, "error frequency 0.05"}, {7, "error voltage B 1"}}};
    WizardSession& s = Start();
    ASSERT_EQ(RunWholeVerification(s, plan), "");
    EXPECT_TRUE(s.prompts.shown.size() <= 1u)
        << "at most the setup-mode confirmation: " << ::testing::PrintToString(s.prompts.Texts());

    const RecordFile file = FinishedFiles();
    ExpectStates(file, plan);
    EXPECT_EQ(file.record.frequency[2].extreme, s.record.frequency[2].extreme);
    EXPECT_EQ(file.record.EventLevel(kFirstEventSignal).count, 1);
    // The protocol's conclusions: the groups of the two failed signals fail, the others pass.
    const std::string issued = ReadBytes(protocol);
    const int failed = Occurrences(issued, "не соответствуют требованиям ТУ");
    EXPECT_GE(failed, 2);
    EXPECT_GT(Occurrences(issued, "соответствуют требованиям ТУ"), failed);
    ExpectReissuedAlike();
}

TEST_F(WizardWholeRunTest, APeriodicVerificationOfSomeSignalsIsIssuedAgainAlikeFromItsRecord) {
    // A dip measured too shallow fails the second event signal.
    const WholeVerification plan{.kind = VerificationKind::Periodic,
                                 .itemsPerPage = 3,
                                 .errors = {{1, "error voltage A 1"}, {19, "error dip 5"}}};
    ASSERT_EQ(RunWholeVerification(Start(), plan), "");

    ExpectStates(FinishedFiles(), plan);
    ExpectReissuedAlike();
}

TEST_F(WizardWholeRunTest, TheSimulatorGoesThroughEveryPageToAProtocolWithItsSamplesInTheRecord) {
    WizardSession& s = Start({"/imitator"});
    const VerificationRecord simulated = s.record;
    // One run on each measurement page: the simulator's run takes no readings.
    const WholeVerification plan{.kind = VerificationKind::Primary, .itemsPerPage = 1};
    ASSERT_EQ(RunWholeVerification(s, plan), "");
    EXPECT_TRUE(s.prompts.shown.empty()) << ::testing::PrintToString(s.prompts.Texts());
    EXPECT_EQ(s.prompts.serialPrompts, 0);
    EXPECT_EQ(s.record.modbusAddress, -1) << "nothing connected";

    const RecordFile file = FinishedFiles();
    EXPECT_NE(protocol.filename().string().find("Зав№9 "), std::string::npos) << protocol;
    // Signals the operator did not run keep their simulated samples.
    for (const int signal : {1, 17}) {
        EXPECT_EQ(file.record.deviation[0][signal].count, 1);
        EXPECT_EQ(file.record.deviation[0][signal].extreme, simulated.deviation[0][signal].extreme);
    }
    EXPECT_EQ(file.record.EventLevel(kFirstEventSignal).extreme,
              simulated.EventLevel(kFirstEventSignal).extreme);
    ExpectReissuedAlike();
}

}  // namespace
}  // namespace tesmar::testing
