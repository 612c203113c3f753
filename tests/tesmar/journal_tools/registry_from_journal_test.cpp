// The registry's round trip through the programs: verifications into the journal, the upload
// file out of it, the upload confirmed, and only what is new written the next time.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tesmar/journal/sql_connection.h"
#include "tesmar/registry/upload_file.h"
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

    Run RegistryTo(const std::filesystem::path& output, const std::string& arguments = "") {
        return Registry("--output " + Quoted(output) + " " + arguments);
    }

    // A finished verification in the bench's protocol folder, and its sticker in the values.
    void Verify(const std::string& golden, int serial, int day) {
        VerifyIn(Protocols(), golden, serial, day);
    }
    void VerifyIn(const std::filesystem::path& protocols, const std::string& golden, int serial,
                  int day) {
        if (!std::filesystem::exists(Values())) {
            std::ofstream(Values()) << "serial;sticker\n";
        }
        testing::WriteProtocolPair(protocols, golden, serial, Moment(2026, 11, day));
        std::ofstream(Values(), std::ios::app) << serial << ";" << 20000000000LL + serial << "\n";
    }

    void ImportProtocols() { ImportFrom(Protocols(), "bench-1"); }
    void ImportFrom(const std::filesystem::path& protocols, const std::string& bench) {
        const Run run = Journal("import --bench " + bench + " " + Quoted(protocols));
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    }

    // The entries in a state, as the journal lists them.
    std::size_t Listed(const std::string& filter) {
        const std::string out = Journal("list " + filter).out;
        return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    }

    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        char day[16];
        std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&now));
        return day;
    }

    // The upload id a run names for the file it wrote.
    static std::string UploadIdIn(const std::string& err, const std::filesystem::path& file) {
        const std::string said = file.string() + " is upload ";
        const std::size_t at = err.find(said);
        return at == std::string::npos ? "" : err.substr(at + said.size(), 16);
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
    EXPECT_TRUE(confirmed.out.starts_with("upload ")) << confirmed.out;
    EXPECT_TRUE(
        confirmed.out.ends_with(" (upload.xml of " + Today() + "): 30 entries confirmed as sent\n"))
        << confirmed.out;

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

    // Only when asked: everything again, the confirmed ones too (once the file written last,
    // which the new one replaces, has been uploaded and confirmed).
    ASSERT_EQ(Journal("confirm --upload " + Quoted(Upload())).exitCode, 0);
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

// Nine results confirmed in an earlier upload.xml and one in a new upload.xml: withdrawing the new
// file returns its one result only, and the next run writes that one again, not ten.
TEST_F(RegistryFromJournal, ConfirmAndUnconfirmActOnTheResultsTheFileCarries) {
    for (int i = 0; i < 9; ++i) {
        Verify("periodic_all_pass", 100 + i, 1 + i);
    }
    ImportProtocols();
    ASSERT_EQ(Registry().exitCode, 0);
    ASSERT_EQ(Journal("confirm --upload " + Quoted(Upload())).exitCode, 0);
    Verify("periodic_all_pass", 200, 20);
    ImportProtocols();
    const Run second = Registry();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(Results(Upload()), 1u);

    const Run withdrawn = Journal("unconfirm --upload " + Quoted(Upload()));
    ASSERT_EQ(withdrawn.exitCode, 0) << withdrawn.err;
    EXPECT_TRUE(withdrawn.out.ends_with(" withdrawn: 1 entry returned to not sent\n"))
        << withdrawn.out;
    EXPECT_EQ(Listed("--state sent"), 9u);
    EXPECT_EQ(Listed("--state not-sent"), 1u);

    ASSERT_EQ(Registry().exitCode, 0);
    EXPECT_EQ(Results(Upload()), 1u);
    EXPECT_NE(ReadBytes(Upload()).find("<gost:manufactureNum>00200<"), std::string::npos);
}

// Two benches, each writing upload.xml in a folder of its own: confirming one marks its own
// results only, never the other's.
TEST_F(RegistryFromJournal, TwoBenchesFilesOfOneNameAreTwoUploads) {
    for (int i = 0; i < 3; ++i) {
        VerifyIn(folder.path() / "a-protocols", "periodic_all_pass", 100 + i, 1 + i);
        VerifyIn(folder.path() / "b-protocols", "failed_inspection", 200 + i, 1 + i);
    }
    ImportFrom(folder.path() / "a-protocols", "bench-a");
    ImportFrom(folder.path() / "b-protocols", "bench-b");
    for (const char* bench : {"bench-a", "bench-b"}) {
        std::filesystem::create_directories(folder.path() / bench);
        const Run run =
            RegistryTo(folder.path() / bench / "upload.xml", std::string("--bench ") + bench);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    const Run confirmed =
        Journal("confirm --upload " + Quoted(folder.path() / "bench-a" / "upload.xml"));
    ASSERT_EQ(confirmed.exitCode, 0) << confirmed.err;
    EXPECT_TRUE(confirmed.out.ends_with(": 3 entries confirmed as sent\n")) << confirmed.out;
    EXPECT_EQ(Listed("--state sent --bench bench-a"), 3u);
    EXPECT_EQ(Listed("--state sent --bench bench-b"), 0u);
    EXPECT_EQ(Listed("--state in-upload --bench bench-b"), 3u);
}

// Run 1 writes up.xml with nine results and the lab uploads it; a tenth comes. Run 2 neither
// rewrites up.xml nor writes the nine again (it names the upload holding them), and the copy that
// was uploaded confirms the nine, never the tenth.
TEST_F(RegistryFromJournal, ARewrittenFileCannotConfirmWhatTheUploadedOneDidNotHold) {
    for (int i = 0; i < 9; ++i) {
        Verify("periodic_all_pass", 100 + i, 1 + i);
    }
    ImportProtocols();
    const std::filesystem::path up = folder.path() / "up.xml";
    const Run first = RegistryTo(up);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string id = UploadIdIn(first.err, up);
    ASSERT_EQ(id.size(), 16u) << first.err;
    const std::filesystem::path uploaded = folder.path() / "uploaded.xml";
    std::filesystem::copy_file(up, uploaded);
    Verify("periodic_all_pass", 300, 25);
    ImportProtocols();

    const Run rewrite = RegistryTo(up);
    EXPECT_EQ(rewrite.exitCode, 1);
    EXPECT_NE(rewrite.err.find(up.string() + " holds upload " + id), std::string::npos)
        << rewrite.err;
    EXPECT_EQ(ReadBytes(up), ReadBytes(uploaded));

    const std::filesystem::path up2 = folder.path() / "up2.xml";
    const Run second = RegistryTo(up2);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Results(up2), 1u);
    EXPECT_NE(ReadBytes(up2).find("<gost:manufactureNum>00300<"), std::string::npos);
    EXPECT_NE(second.err.find("tesmar-registry: 9 entries are in upload " + id + " (up.xml of " +
                              Today() + "), neither confirmed nor withdrawn: not written again"),
              std::string::npos)
        << second.err;

    const Run confirmed = Journal("confirm --upload " + Quoted(uploaded));
    ASSERT_EQ(confirmed.exitCode, 0) << confirmed.err;
    EXPECT_EQ(confirmed.out,
              "upload " + id + " (up.xml of " + Today() + "): 9 entries confirmed as sent\n");
    EXPECT_EQ(Listed("--state sent"), 9u);
    EXPECT_EQ(Listed("--state in-upload --serial 300"), 1u);

    // Asked to, a run writes them all again.
    ASSERT_EQ(RegistryTo(folder.path() / "all.xml", "--resend").exitCode, 0);
    EXPECT_EQ(Results(folder.path() / "all.xml"), 10u);
}

// A run killed at any point of writing its files: the next run sees an upload whose file never
// appeared and writes its results again, while a file that did appear stays one to confirm. No
// result ends up sent twice or never.
TEST_F(RegistryFromJournal, ARunKilledWhileWritingLosesAndDoublesNothing) {
    const struct {
        const char* point;
        std::size_t limit;  // the bytes of a file: small enough to split the batch
    } cases[] = {{"recorded", kUploadFileLimit}, {"published-1", 4000}};
    int serial = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        for (int i = 0; i < 6; ++i, ++serial) {
            Verify("periodic_all_pass", serial, 1 + serial % 28);
        }
        ImportProtocols();
        const std::filesystem::path output = folder.path() / c.point / "upload.xml";
        std::filesystem::create_directories(output.parent_path());
        const Run killed =
            testing::RunProgram("env",
                                "XDG_DATA_HOME=" + Quoted(folder.path()) + " '" +
                                    UPLOAD_CRASH_WORKER + "' " + Quoted(JournalFile()) + " '" +
                                    TESMAR_LAB_SETTINGS_EXAMPLE + "' " + Quoted(Values()) + " " +
                                    Quoted(output) + " " + std::to_string(c.limit) + " " + c.point,
                                folder.path());
        // Killed: the shell that ran it reports the signal, or dies of it too.
        ASSERT_TRUE(killed.exitCode == -1 || killed.exitCode == 128 + SIGKILL)
            << killed.exitCode << " " << killed.err;
        EXPECT_EQ(Listed("--state not-sent"), 0u) << "the whole run was recorded first";

        const std::filesystem::path next = folder.path() / c.point / "next.xml";
        const Run after = RegistryTo(next);
        ASSERT_EQ(after.exitCode, 0) << after.err;
        EXPECT_NE(after.err.find("was recorded, but its file never appeared: withdrawn"),
                  std::string::npos)
            << after.err;
        // Every file that appeared is confirmed: each of the six results exactly once.
        for (const auto& file : std::filesystem::directory_iterator(output.parent_path())) {
            const Run confirmed = Journal("confirm --upload " + Quoted(file.path()));
            EXPECT_EQ(confirmed.exitCode, 0) << file.path() << confirmed.err;
        }
        EXPECT_EQ(Listed("--state sent"), static_cast<std::size_t>(serial - 100));
        EXPECT_EQ(Listed("--state in-upload"), 0u);
        std::size_t results = 0;
        for (const auto& file : std::filesystem::directory_iterator(output.parent_path())) {
            results += Results(file.path());
        }
        EXPECT_EQ(results, 6u) << "each result in exactly one published file";
    }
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
