// Runs the tesmar-registry program as a laboratory would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tesmar/protocol/protocol_writer.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"
#include "tests/tesmar/registry/xmllint.h"

namespace tesmar {
namespace {

using testing::GoldenPath;
using testing::ReadBytes;

// Every test runs the real program and judges it by exit code, output and the upload file. The
// helpers return pieces of a command line, with paths already quoted, which the tests join with
// spaces. Lab and Write also create the files they name, so they have to run before Start.
class RegistryTool : public ::testing::Test {
protected:
    using Run = testing::ProgramRun;

    Run Start(const std::string& arguments) {
        return testing::RunProgram(TESMAR_REGISTRY_TOOL, arguments, folder.path());
    }

    static std::string Record(const std::string& name) {
        return Quoted(GoldenPath(name + ".json"));
    }

    // Single quotes keep a path with spaces, such as the protocol's file name, together as one
    // argument. The path itself must not contain a single quote.
    static std::string Quoted(const std::filesystem::path& path) {
        return "'" + path.string() + "'";
    }

    // The documented lab settings with one text replaced.
    std::string Lab(const std::string& from = "", const std::string& to = "") {
        std::string ini = ReadBytes(TESMAR_LAB_SETTINGS_EXAMPLE);
        if (!from.empty()) {
            // Only the first occurrence is replaced. The text has to occur in the example:
            // otherwise find gives npos and replace throws std::out_of_range, so a test cannot go
            // on with settings it failed to change.
            ini.replace(ini.find(from), from.size(), to);
        }
        // Each call overwrites the same lab.ini, so a run sees the settings of the last call made
        // before it.
        return "--lab " + Write("lab.ini", ini);
    }

    std::string Write(const std::string& name, const std::string& content) {
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before the path is handed out. Binary mode keeps line ends as given, and an earlier
        // file of that name is replaced.
        std::ofstream(folder.path() / name, std::ios::binary) << content;
        return Quoted(folder.path() / name);
    }

    std::filesystem::path Upload() const { return folder.path() / "upload.xml"; }
    std::string Output() const { return "--output " + Quoted(Upload()); }

    testing::TempFolder folder;
};

// The one row for serial 123 supplies sticker and pressure, while the two failed records carry
// reasons. On success the program prints just the path of the file it wrote.
TEST_F(RegistryTool, WritesOneValidFileForABatchWithValuesByFile) {
    const std::string values =
        Write("values.csv", "serial;sticker;pressure\n123;12345678901;98,6\n");

    const Run run =
        Start(Lab() + " " + Output() + " --values " + values + " " + Record("periodic_all_pass") +
              " " + Record("failed_inspection") + " " + Record("phase_b_beyond_tolerance"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Upload().string() + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(testing::ValidByXmllint(Upload()));
    const std::string xml = ReadBytes(Upload());
    EXPECT_NE(xml.find("<gost:stickerNum>12345678901</gost:stickerNum>"), std::string::npos);
    EXPECT_NE(xml.find("<gost:reasons>Не пройдена проверка: внешний осмотр</gost:reasons>"),
              std::string::npos);
    // The expected text stops after the first signal, without a closing tag, because further
    // deviations may follow it in the same element.
    EXPECT_NE(xml.find("<gost:reasons>Не пройдена проверка: отклонение напряжения, сигнал 1"),
              std::string::npos);
    EXPECT_NE(xml.find("<gost:pressure>98,6 кПа</gost:pressure>"), std::string::npos);
}

// The pressure is typed with a point and must appear with a comma and the unit: 100.1 becomes
// "100,1 кПа".
TEST_F(RegistryTool, TakesTheStickerAndPressureOfOneRecordFromOptions) {
    const Run run = Start(Lab() + " " + Output() + " --sticker 10987654321 --pressure 100.1 " +
                          Record("periodic_all_pass"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(testing::ValidByXmllint(Upload()));
    const std::string xml = ReadBytes(Upload());
    EXPECT_NE(xml.find("<gost:stickerNum>10987654321</gost:stickerNum>"), std::string::npos);
    EXPECT_NE(xml.find("<gost:pressure>100,1 кПа</gost:pressure>"), std::string::npos);
}

// Whatever is refused, the message names the file and the field, and the upload file is left
// as it was.
TEST_F(RegistryTool, RefusedInputWritesNothingAndSaysWhy) {
    const std::string passed = Record("periodic_all_pass");
    const std::string labPath = (folder.path() / "lab.ini").string();
    const std::string valuesPath = (folder.path() / "values.csv").string();
    const struct {
        const char* what;
        // A function rather than a finished string, because building the arguments writes lab.ini
        // and values.csv. Built together, the cases would overwrite each other's files before the
        // first run.
        std::function<std::string()> arguments;
        std::string message;
    } cases[] = {
        {"sticker of 4 digits",
         [&] {
             return Lab() + " --values " + Write("values.csv", "serial;sticker\n123;1234\n") + " " +
                    passed;
         },
         valuesPath + ": line 2: sticker: \"1234\" is not 11 digits"},
        {"cipher in Latin letters",
         [&] { return Lab("cipher = ЯЯЯ", "cipher = YAA") + " --sticker 12345678901 " + passed; },
         labPath + ": [lab] cipher: \"YAA\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {"no procedure",
         [&] { return Lab("procedure =", "; procedure =") + " --sticker 12345678901 " + passed; },
         labPath + ": [lab] procedure: is missing"},
        {"no sticker", [&] { return Lab() + " " + passed; },
         GoldenPath("periodic_all_pass.json").string() +
             ": sticker: missing; a passed verification needs its sticker number (--sticker or "
             "the values file)"},
        {"every refused record at once",
         [&] {
             // The failed inspection stands between two unusable records and needs no sticker. The
             // expected message goes straight from the first record to the third, so a complaint
             // about the middle one would break the match.
             return Lab() + " " + Record("interim") + " " + Record("failed_inspection") + " " +
                    Record("failed_climate");
         },
         GoldenPath("interim.json").string() +
             ": serial_number: unknown (-1); the recorder's number is needed\n" +
             GoldenPath("failed_climate.json").string() +
             ": climate_ok: the climate was out of range, so the verification did not take place "
             "and has no result to publish"},
        {"one sticker for two verifications",
         [&] {
             // Both records take their sticker from the row for serial 123, so the second use
             // collides with the first. As it is one record given twice, the message names the
             // same path on both sides.
             return Lab() + " --values " +
                    Write("values.csv", "serial;sticker\n123;12345678901\n") + " " + passed + " " +
                    passed;
         },
         GoldenPath("periodic_all_pass.json").string() +
             ": sticker: 12345678901 is also given to " +
             GoldenPath("periodic_all_pass.json").string()},
        {"record that is not JSON", [&] { return Lab() + " " + Write("record.json", "{"); },
         (folder.path() / "record.json").string() + ": not a valid JSON text: "},
    };
    for (const auto& c : cases) {
        // A known content is put back before each case. Finding it unchanged afterwards shows that
        // the refused run neither emptied, replaced nor removed an existing upload.
        std::ofstream(Upload()) << "earlier";
        const Run run = Start(c.arguments() + " " + Output());

        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        // Only the beginning is compared, since the text after "not a valid JSON text: " is left
        // open by the table.
        EXPECT_TRUE(run.err.starts_with("tesmar-registry: nothing written:\n" + c.message))
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(ReadBytes(Upload()), "earlier") << c.what;
    }
}

// The wizard's PDF beside one record goes in as it is; the other record's protocol is printed
// from the record. Either way the file stays valid, and the attachment decodes (by an independent
// decoder) to the very bytes of the PDF.
TEST_F(RegistryTool, AttachesEachProtocolAsPdfFromBesideTheRecordOrPrinted) {
    // The protocol program first issues a protocol with its PDF into the test's folder, which
    // gives the registry program a record that has a PDF beside it.
    const Run issued = testing::RunProgram(
        TESMAR_PROTOCOL_TOOL, Record("periodic_all_pass") + " --pdf --dir " + Quoted(folder.path()),
        folder.path());
    ASSERT_EQ(issued.exitCode, 0) << issued.err;
    const std::filesystem::path pdf =
        folder.path() / "Protocol" / "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.pdf";
    // The first output line is skipped. What remains must be exactly the PDF's path, so the
    // program printed two lines and the PDF is the second.
    ASSERT_EQ(issued.out.substr(issued.out.find('\n') + 1), pdf.string() + "\n");
    const std::string values =
        Write("values.csv", "serial;sticker;pressure\n123;12345678901;98,6\n");

    const Run run = Start(Lab() + " " + Output() + " --attach-protocol --values " + values + " " +
                          Quoted(RecordFileBeside(pdf)) + " " + Record("failed_insulation"));

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(testing::ValidByXmllint(Upload()));
    const std::string xml = ReadBytes(Upload());
    const std::string opening = "<gost:protocol gost:mimetype=\"application/pdf\" gost:filename=\"";
    std::vector<std::string> contents;
    for (std::size_t at = xml.find(opening); at != std::string::npos;
         at = xml.find(opening, at + 1)) {
        // 14 is the length of "<gost:content>", so the copied text starts right after the tag and
        // ends before the closing one.
        const std::size_t from = xml.find("<gost:content>", at) + 14;
        contents.push_back(xml.substr(from, xml.find("</gost:content>", from) - from));
    }
    // Stops the test here if an attachment is absent, because both entries are indexed below.
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_NE(xml.find(opening + pdf.filename().string() + "\">"), std::string::npos);
    EXPECT_NE(xml.find(opening + "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.pdf\">"),
              std::string::npos);

    Write("content.b64", contents[0]);
    const Run decoded =
        testing::RunProgram("base64", "-d " + Quoted(folder.path() / "content.b64"), folder.path());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not two whole PDFs.
    EXPECT_TRUE(decoded.out == ReadBytes(pdf)) << "the attachment is not the PDF beside";
    Write("content.b64", contents[1]);
    // There is no PDF file to compare the printed protocol with, so only the signature at its
    // start is checked.
    EXPECT_TRUE(
        testing::RunProgram("base64", "-d " + Quoted(folder.path() / "content.b64"), folder.path())
            .out.starts_with("%PDF-"));
}

// The folder "missing" is never created, so opening the output has to fail. The command line
// itself is right, hence exit code 1 and a message without the usage text.
TEST_F(RegistryTool, AFileThatCannotBeWrittenIsReported) {
    const auto missingFolder = folder.path() / "missing" / "upload.xml";
    const Run run = Start(Lab() + " --output " + Quoted(missingFolder) + " --sticker 12345678901 " +
                          Record("periodic_all_pass"));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tesmar-registry: nothing written: " + missingFolder.string() +
                           ": cannot be written\n");
}

// Mistakes in the options give exit code 2 and the usage, unlike refused input, which gives 1. A
// bad sticker therefore ends differently as an option than in the values file.
TEST_F(RegistryTool, WrongCommandLinesAreRefusedWithTheUsage) {
    const std::string passed = Record("periodic_all_pass");
    const struct {
        // Plain strings are enough here: each Lab call writes the same unchanged settings, so
        // building the whole table at once does no harm.
        std::string arguments;
        std::string message;
    } cases[] = {
        {Lab() + " " + passed, "no upload file given (--output)"},
        {Output() + " " + passed, "no lab settings given (--lab)"},
        {Lab() + " " + Output(), "no record file given"},
        {Lab() + " " + Output() + " --sticker 12345678901 " + passed + " " + passed,
         "--sticker is for a single record; give a batch's stickers in --values"},
        {Lab() + " " + Output() + " --stickers 1 " + passed, "unknown option \"--stickers\""},
        {Lab() + " " + Output() + " " + passed + " --values", "--values needs a value"},
        {Lab() + " " + Output() + " --sticker 123 " + passed,
         "--sticker: \"123\" is not 11 digits"},
        {Lab() + " " + Output() + " --pressure 750 " + passed,
         "--pressure: \"750\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
    };
    for (const auto& c : cases) {
        const Run run = Start(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_TRUE(
            run.err.starts_with("tesmar-registry: " + c.message + "\nusage: tesmar-registry"))
            << run.err;
        // No case creates the upload file beforehand, so its mere existence would mean that the
        // program had written something.
        EXPECT_FALSE(std::filesystem::exists(Upload()));
    }
}

TEST_F(RegistryTool, HelpDocumentsEveryOptionAndVersionNamesTheProgram) {
    const Run help = Start("--help");
    EXPECT_EQ(help.exitCode, 0);
    // The options are searched together with their placeholders, so renaming a placeholder in the
    // help text fails this test too.
    for (const char* option :
         {"--lab LAB.ini", "--output FILE.xml", "--values FILE.csv", "--sticker NUMBER",
          "--pressure KPA", "--attach-protocol", "--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const Run version = Start("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Only the program's name and the space after it are fixed; the version that follows may
    // change freely.
    EXPECT_TRUE(version.out.starts_with("tesmar-registry ")) << version.out;
}

}  // namespace
}  // namespace tesmar
