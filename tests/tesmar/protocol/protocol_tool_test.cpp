// Runs the tesmar-protocol program as a user would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::GoldenPath;
using testing::ReadBytes;

// Gives each test a temporary folder with an empty "work" folder inside, to which the program is
// pointed by --dir. The helpers build pieces of one argument string, so they put paths in single
// quotes to keep each a single argument. Tests look at the exit code, both output streams and the
// files left behind: 0 is success, 1 a failed write and 2 a refused request.
class ProtocolTool : public ::testing::Test {
protected:
    using Run = testing::ProgramRun;

    Run Start(const std::string& arguments) {
        return testing::RunProgram(TESMAR_PROTOCOL_TOOL, arguments, folder.path());
    }

    std::string Record(const std::string& name) const {
        return "'" + GoldenPath(name + ".json").string() + "'";
    }

    // Stores a changed record outside "work", so the input cannot be mistaken for something the
    // program wrote.
    std::string WriteRecord(const std::string& json) const {
        const auto file = folder.path() / "record.json";
        std::ofstream(file) << json;
        return "'" + file.string() + "'";
    }

    std::string Dir() const { return "--dir '" + (folder.path() / "work").string() + "'"; }
    std::filesystem::path ProtocolFolder() const { return folder.path() / "work" / "Protocol"; }

    // Creates "work" but not "Protocol" within it. That the latter is absent after a run therefore
    // shows that the program stopped before writing.
    void SetUp() override { std::filesystem::create_directory(folder.path() / "work"); }

    testing::TempFolder folder;
};

TEST_F(ProtocolTool, WritesTheFinalProtocolAndPrintsItsPath) {
    const Run run = Start(Record("periodic_all_pass") + " " + Dir());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto file = ProtocolFolder() / "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm";
    // Standard output carries just the path and a line end, so a script can take it as it is.
    EXPECT_EQ(run.out, file.string() + "\n");
    EXPECT_EQ(ReadBytes(file), ReadBytes(GoldenPath("periodic_all_pass.htm")));
}

// The HTML protocol stays the very document it is without --pdf; the PDF joins it and the record.
TEST_F(ProtocolTool, PdfIsWrittenBesideTheUnchangedProtocol) {
    const Run run = Start(Record("primary_all_manual") + " --pdf " + Dir());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto file = ProtocolFolder() / "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm";
    const auto pdf = std::filesystem::path(file).replace_extension(".pdf");
    // The protocol comes first and the PDF second. The record is written too, as checked below,
    // but its path is not printed.
    EXPECT_EQ(run.out, file.string() + "\n" + pdf.string() + "\n");
    EXPECT_EQ(ReadBytes(file), ReadBytes(GoldenPath("primary_all_manual.htm")));
    // Only the signature that opens a PDF is checked, not the content against a golden.
    EXPECT_TRUE(ReadBytes(pdf).starts_with("%PDF-"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file).replace_extension(".json")));
}

TEST_F(ProtocolTool, APdfThatCannotBeWrittenFailsAndKeepsTheProtocol) {
    const auto file = ProtocolFolder() / "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm";
    // A folder under the PDF's name blocks that one file. This also creates "Protocol" beforehand,
    // so the HTML and the record can still be written.
    std::filesystem::create_directories(std::filesystem::path(file).replace_extension(".pdf"));

    const Run run = Start(Record("periodic_all_pass") + " --pdf " + Dir());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Ошибка записи протокола в формате PDF"), std::string::npos) << run.err;
    // The PDF's path is missing from the output because it was not written, yet the protocol's
    // path is still printed although the exit code is 1.
    EXPECT_EQ(run.out, file.string() + "\n");
    EXPECT_EQ(ReadBytes(file), ReadBytes(GoldenPath("periodic_all_pass.htm")));
}

TEST_F(ProtocolTool, WritesTheInterimProtocol) {
    const Run run = Start(Record("interim") + " --interim " + Dir());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(ProtocolFolder() / "tmp.htm"), ReadBytes(GoldenPath("interim.htm")));
}

TEST_F(ProtocolTool, PrintsAResultDocument) {
    const Run run = Start(Record("result_signals") + " --result 18");

    // The document itself goes to standard output, without --dir and without a file. It equals the
    // golden that the library test uses for the same signal.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadBytes(GoldenPath("result_signal_18.html")));
}

// The interim record has serial number -1: the final protocol needs the operator's answer.
TEST_F(ProtocolTool, UnknownSerialNumberTakesTheAnswerOrIsRefused) {
    // With no one to ask, the program refuses and names the option that would supply the number.
    // The second run gives 55 and the file name carries it.
    const Run refused = Start(Record("interim") + " " + Dir());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--serial-answer"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(ProtocolFolder()));

    const Run answered = Start(Record("interim") + " --serial-answer 55 " + Dir());
    ASSERT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_TRUE(
        std::filesystem::exists(ProtocolFolder() / "Поверка ВМ7.14 Зав№55 от 15_12_2026 0905.htm"));
}

TEST_F(ProtocolTool, BadRecordIsRefusedNamingTheFieldAndWritesNothing) {
    std::string json = ReadBytes(GoldenPath("periodic_all_pass.json"));
    // The text replaced is 18 characters long: 12 for the quoted name, 2 for the colon and blank,
    // 4 for true. If the golden record ever lost this field, find would return npos and replace
    // would throw, so the test cannot pass on an unchanged record.
    json.replace(json.find("\"climate_ok\": true"), 18, "\"climate_ok\": \"yes\"");

    const Run run = Start(WriteRecord(json) + " " + Dir());

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("climate_ok"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(ProtocolFolder()));
}

TEST_F(ProtocolTool, BadArgumentsAreRefused) {
    // In order: no record, an unknown option, a signal number out of range, two modes at once, an
    // answer that is no number, two records, a record that does not exist, --dir without its
    // value, and --pdf with each of the two modes that do not make one.
    for (const std::string& arguments :
         {std::string(""), Record("interim") + " --colour", Record("interim") + " --result 26",
          Record("interim") + " --result 1 --interim", Record("interim") + " --serial-answer x",
          Record("interim") + " " + Record("interim"), std::string("'/nonexistent/r.json'"),
          Record("interim") + " --dir", Record("interim") + " --interim --pdf",
          Record("result_signals") + " --result 1 --pdf"}) {
        // The valid --dir comes first, so a refusal is due to the arguments under test, and the
        // last "--dir" really has nothing after it.
        const Run run = Start(Dir() + " " + arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_FALSE(run.err.empty()) << arguments;
    }
    // One check after the loop is enough, because the runs share the folder and a file from any of
    // them would still be there.
    EXPECT_FALSE(std::filesystem::exists(ProtocolFolder()));
}

TEST_F(ProtocolTool, UnwritableFolderFailsWithTheWriteError) {
    // A regular file is passed as the base folder, so "Protocol" cannot be created below it. The
    // record is valid, hence exit code 1 for a failed write and not 2.
    std::ofstream(folder.path() / "file") << "not a folder";

    const Run run =
        Start(Record("periodic_all_pass") + " --dir '" + (folder.path() / "file").string() + "'");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Ошибка записи файла протокола"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
}  // namespace tesmar
