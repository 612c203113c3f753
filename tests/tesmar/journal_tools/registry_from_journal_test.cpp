// The registry's round trip through the programs: verifications into the journal, the upload
// file out of it, the upload confirmed, and only what is new written the next time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tesmar/journal/sql_connection.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"
#include "tests/tesmar/registry/xmllint.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::ReadBytes;

std::size_t Results(const std::filesystem::path& upload) {
    const std::string xml = ReadBytes(upload);
    std::size_t count = 0;
    for (auto at = xml.find("<gost:result>"); at != std::string::npos;
         at = xml.find("<gost:result>", at + 1)) {
        ++count;
    }
    return count;
}

class RegistryFromJournal : public ::testing::Test {
protected:
    using Run = testing::ProgramRun;

    // The lab's journal is made once (a mistyped --journal is refused, never made).
    RegistryFromJournal() {
        const Run init = Journal("init");
        EXPECT_EQ(init.exitCode, 0) << init.err;
    }

    // A program with data and settings folders of the test's own, over the test's journal.
    Run Start(const char* program, const std::string& arguments) {
        const std::string own = Quoted(folder.path());
        return testing::RunProgram("env",
                                   "XDG_DATA_HOME=" + own + " XDG_CONFIG_HOME=" + own + " '" +
                                       program + "' --journal " + Quoted(JournalFile()) + " " +
                                       arguments,
                                   folder.path());
    }

    Run Journal(const std::string& arguments) { return Start(TESMAR_JOURNAL_TOOL, arguments); }

    Run Registry(const std::string& arguments = "") {
        return Start(TESMAR_REGISTRY_TOOL, std::string("--lab '") + TESMAR_LAB_SETTINGS_EXAMPLE +
                                               "' --values " + Quoted(Values()) + " --output " +
                                               Quoted(Upload()) + " " + arguments);
    }

    // A finished verification in the bench's protocol folder, and its sticker in the values.
    void Verify(const std::string& golden, int serial, int day) {
        testing::WriteProtocolPair(Protocols(), golden, serial, Moment(2026, 11, day));
        std::ofstream(Values(), std::ios::app) << serial << ";" << 20000000000LL + serial << "\n";
    }

    void ImportProtocols() {
        const Run run = Journal("import " + Quoted(Protocols()));
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    }

    static std::string Quoted(const std::filesystem::path& path) {
        return "'" + path.string() + "'";
    }
    std::filesystem::path JournalFile() const { return folder.path() / "journal.sqlite"; }
    std::filesystem::path Protocols() const { return folder.path() / "Protocol"; }
    std::filesystem::path Values() const { return folder.path() / "values.csv"; }
    std::filesystem::path Upload() const { return folder.path() / "upload.xml"; }

    testing::TempFolder folder;
};

TEST_F(RegistryFromJournal, PublishesEachVerificationOnce) {
    std::ofstream(Values()) << "serial;sticker\n";
    for (int i = 0; i < 30; ++i) {
        Verify(i % 3 == 2 ? "failed_inspection" : "periodic_all_pass", 100 + i, 1 + i % 28);
    }
    ImportProtocols();

    const Run first = Registry();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, Upload().string() + "\n");
    EXPECT_TRUE(testing::ValidByXmllint(Upload()));
    EXPECT_EQ(Results(Upload()), 30u);
    EXPECT_EQ(Journal("list --state in-upload").out, Journal("list").out);

    const Run confirmed = Journal("confirm --upload " + Quoted(Upload()));
    ASSERT_EQ(confirmed.exitCode, 0) << confirmed.err;
    EXPECT_EQ(confirmed.out, "30 entries confirmed as sent\n");

    const std::string uploaded = ReadBytes(Upload());
    const Run second = Registry();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err,
              "tesmar-registry: nothing written: no selected entry waits for the registry\n");
    EXPECT_EQ(ReadBytes(Upload()), uploaded);

    Verify("periodic_all_pass", 500, 30);
    ImportProtocols();
    const Run third = Registry();
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_TRUE(testing::ValidByXmllint(Upload()));
    EXPECT_EQ(Results(Upload()), 1u);
    EXPECT_NE(ReadBytes(Upload()).find("<gost:manufactureNum>00500<"), std::string::npos);

    // Only when asked: everything again, the confirmed ones too.
    ASSERT_EQ(Registry("--resend --from 2026-11-01").exitCode, 0);
    EXPECT_EQ(Results(Upload()), 31u);
}

TEST_F(RegistryFromJournal, NamesStalePartsOfAnEarlierSplitAndWritesNothing) {
    std::ofstream(Values()) << "serial;sticker\n";
    Verify("periodic_all_pass", 100, 1);
    ImportProtocols();
    std::ofstream(folder.path() / "upload-3.xml") << "earlier";

    const Run run = Registry();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "tesmar-registry: nothing written: upload files of an earlier run would be left "
              "beside the new ones; upload or remove them first:\n  " +
                  (folder.path() / "upload-3.xml").string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(Upload()));
    EXPECT_NE(Journal("list").out.find("not sent"), std::string::npos);
}

// A row the benches' role wrote by hand with a serial number "abc": named, left out, and the
// readable entries written.
TEST_F(RegistryFromJournal, ARowThatCannotBeReadIsNamedAndTheOthersWritten) {
    std::ofstream(Values()) << "serial;sticker\n";
    Verify("periodic_all_pass", 100, 1);
    ImportProtocols();
    OpenSqliteConnection(JournalFile().string())
        ->Run(
            "INSERT INTO entries (id, protocol_name, serial_number, kind, verified_at, verdict, "
            "bench, logged_in_as, record, protocol) VALUES ('0badc0ffee00', 'p.htm', 'abc', 1, "
            "'2026-11-02 09:00:00', 0, 'by hand', 'x', X'7B7D', X'00')");

    const Run run = Registry();

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Results(Upload()), 1u);
    EXPECT_NE(run.err.find("tesmar-registry: skipped entry 0badc0ffee00: serial_number: \"abc\""),
              std::string::npos)
        << run.err;
}

TEST_F(RegistryFromJournal, JournalOptionsAndRecordFilesDoNotMix) {
    const std::string record = "'" + testing::GoldenPath("periodic_all_pass.json").string() + "'";
    const std::string lab = std::string(" --lab '") + TESMAR_LAB_SETTINGS_EXAMPLE + "' --output " +
                            Quoted(Upload()) + " ";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--journal " + Quoted(JournalFile()) + lab + record,
         "record files and --journal do not go together"},
        {lab + "--serial 123 " + record,
         "the filters and --resend select journal entries; give --journal"},
        {"--journal" + lab + "--verdict good",
         "--verdict: \"good\" is not passed, failed or no-result"},
    };
    for (const auto& c : cases) {
        const Run run = testing::RunProgram(TESMAR_REGISTRY_TOOL, c.arguments, folder.path());
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_TRUE(run.err.starts_with("tesmar-registry: " + c.message + "\n")) << run.err;
    }
}

}  // namespace
}  // namespace tesmar
