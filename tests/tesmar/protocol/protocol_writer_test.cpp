/*
 * Exercises the writing of a protocol from the question for a serial number to the opened file,
 * with fakes for the clock, the prompts and the shell and a real temporary folder. WriteProtocol
 * reads the clock, writes the files and opens the final protocol. WriteFinalProtocolFiles is given
 * the moment by its caller, and writes without asking or opening anything. The files are written
 * one by one, so several tests block a path with a folder and check what became of the rest.
 */
#include "tesmar/protocol/protocol_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tesmar/protocol/windows1251.h"
#include "tests/support/fake_seams.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::ReadBytes;

// Holds a default record, whose serial number is -1 for unknown, and the fakes handed to
// WriteProtocol. Tests change these members before calling Write and inspect them afterwards. The
// fake clock starts at 15.12.2026 09:05, as the expected file names show.
class WriteProtocolTest : public ::testing::Test {
protected:
    // Passes no PDF renderer, so a final protocol consists of two files, the HTML and its record.
    ProtocolOutcome Write(ProtocolForm form) {
        return WriteProtocol(record, steps, states, form, {base.path(), clock, prompts, shell});
    }
    std::filesystem::path Folder() const { return base.path() / "Protocol"; }
    // The file is in Windows-1251 while the test's literals are UTF-8, so the text sought is
    // converted first; a direct search for Cyrillic text would find nothing.
    bool FileContains(const std::filesystem::path& file, const std::string& utf8) const {
        return ReadBytes(file).find(HtmlToWindows1251(utf8)) != std::string::npos;
    }

    VerificationRecord record;
    StepResults steps;
    SignalStateTable states;
    testing::TempFolder base;
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    testing::RecordingShell shell;
};

TEST_F(WriteProtocolTest, FinalAsksForAnUnknownSerialNumberKeepsItAndOpensTheFile) {
    prompts.serialNumbers = {77};

    const ProtocolOutcome outcome = Write(ProtocolForm::Final);

    ASSERT_EQ(outcome.status, ProtocolStatus::Written);
    EXPECT_EQ(prompts.serialPrompts, 1);
    // The answer is stored in the caller's record, so a later write of the same record has a
    // number and need not ask again.
    EXPECT_EQ(record.serialNumber, 77);
    EXPECT_EQ(outcome.file, Folder() / "Поверка ВМ7.14 Зав№77 от 15_12_2026 0905.htm");
    // The heading pads the number to five digits, 77 becoming 00077, while the file name above has
    // it unpadded.
    EXPECT_TRUE(FileContains(outcome.file, "зав.№00077</h2>"));
    EXPECT_EQ(shell.opened, std::vector<std::filesystem::path>{outcome.file});
}

TEST_F(WriteProtocolTest, FinalWithAKnownSerialNumberAsksNothing) {
    record.serialNumber = 123;
    EXPECT_EQ(Write(ProtocolForm::Final).status, ProtocolStatus::Written);
    EXPECT_EQ(prompts.serialPrompts, 0);
    EXPECT_EQ(record.serialNumber, 123);
}

// The record's number is still unknown here, which the interim form accepts: it stays at -1 and no
// question is asked.
TEST_F(WriteProtocolTest, InterimNeitherAsksNorOpens) {
    const ProtocolOutcome outcome = Write(ProtocolForm::Interim);

    ASSERT_EQ(outcome.status, ProtocolStatus::Written);
    EXPECT_EQ(outcome.file, Folder() / "tmp.htm");
    EXPECT_EQ(prompts.serialPrompts, 0);
    EXPECT_EQ(record.serialNumber, -1);
    EXPECT_TRUE(shell.opened.empty());
}

// The file name, the title and the date line are made from one moment. Were the clock read
// separately for each, a write at 23:59:58 could carry one day in its name and the next in its
// text.
TEST_F(WriteProtocolTest, OneMomentNamesTheFileAndDatesTheDocument) {
    record.serialNumber = 5;
    clock.now = {2027, 1, 5, 23, 59, 58};

    const ProtocolOutcome outcome = Write(ProtocolForm::Final);

    EXPECT_EQ(outcome.file.filename(), "Поверка ВМ7.14 Зав№5 от 05_01_2027 2359.htm");
    EXPECT_TRUE(FileContains(outcome.file,
                             "<title>Протокол поверки КВИРТА ВМ7.14 от "
                             "05.01.2027. 23:59</title>"));
    EXPECT_TRUE(FileContains(outcome.file, "<p >Дата: 05.01.2027</p>"));
}

TEST_F(WriteProtocolTest, ReplacesAnEarlierFileWholeAndLeavesNothingElse) {
    std::filesystem::create_directory(Folder());
    // The old content is half a million bytes long, so anything that survived the replacement
    // would break the byte comparison below.
    std::ofstream(Folder() / "tmp.htm") << std::string(500000, 'x');

    const ProtocolOutcome outcome = Write(ProtocolForm::Interim);

    ASSERT_EQ(outcome.status, ProtocolStatus::Written);
    EXPECT_EQ(ReadBytes(outcome.file),
              HtmlToWindows1251(
                  ProtocolDocument({record, steps, states}, ProtocolForm::Interim, clock.now)));
    // One entry means that neither a temporary file nor a record was left beside the interim
    // protocol.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                            std::filesystem::directory_iterator()),
              1);
}

// Opening comes after the files are written, so its failure leaves the status at Written. The
// operator gets a message with the paths of the protocol and its record instead, since no viewer
// shows them where the document is.
TEST_F(WriteProtocolTest, AViewerThatFailsDoesNotUndoTheWriteAndTheOperatorIsToldWhere) {
    record.serialNumber = 1;
    shell.succeed = false;
    const auto outcome = Write(ProtocolForm::Final);
    EXPECT_EQ(outcome.status, ProtocolStatus::Written);
    // Proves that opening was attempted once and failed, rather than being skipped.
    EXPECT_EQ(shell.opened.size(), 1u);
    ASSERT_EQ(prompts.shown.size(), 1u);
    const auto& told = prompts.shown[0];
    EXPECT_EQ(told.text, "Протокол поверки записан в файл\n" +
                             (Folder() / outcome.file.filename()).string() +
                             "\nФайл записи поверки: " +
                             (Folder() / RecordFileBeside(outcome.file).filename()).string());
    EXPECT_TRUE(std::filesystem::exists(outcome.file));
    EXPECT_EQ(told.icon, MessageIcon::Information);
    EXPECT_EQ(told.buttons, MessageButtons::Ok);
    EXPECT_EQ(told.caption, "Поверка");

    shell.succeed = true;
    prompts.shown.clear();
    // The clock has not moved, so this writes the same file names again. With the shell working,
    // the message must not appear.
    Write(ProtocolForm::Final);
    EXPECT_TRUE(prompts.shown.empty()) << "an opened protocol speaks for itself";
}

TEST_F(WriteProtocolTest, AFolderThatCannotBeCreatedFailsAndOpensNothing) {
    // The base folder is a regular file, so "Protocol" cannot be created under it. The serial
    // number is set to keep the question out of this test.
    const std::filesystem::path notAFolder = base.path() / "file";
    std::ofstream(notAFolder) << "taken";
    record.serialNumber = 1;

    const ProtocolOutcome outcome = WriteProtocol(record, steps, states, ProtocolForm::Final,
                                                  {notAFolder, clock, prompts, shell});

    EXPECT_EQ(outcome.status, ProtocolStatus::WriteFailed);
    EXPECT_EQ(ProtocolStatusText(outcome.status), "Ошибка записи файла протокола");
    EXPECT_TRUE(shell.opened.empty());
}

// A failed write must not leave a cut-off protocol, nor the partial file it was written to.
TEST_F(WriteProtocolTest, AFileThatCannotBeReplacedFailsAndLeavesNoPartialFile) {
    // A folder under the target's name lets the temporary file be written but not put in place.
    // The count of one below is that folder alone; a forgotten partial file would make it two.
    std::filesystem::create_directories(Folder() / "tmp.htm");

    EXPECT_EQ(Write(ProtocolForm::Interim).status, ProtocolStatus::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "tmp.htm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                            std::filesystem::directory_iterator()),
              1);
}

// Adds a PDF renderer to the same setup. Its Write hides the one of the base class and is not
// virtual, so the tests of this fixture get the renderer by calling Write on their own type.
class WriteProtocolPdfTest : public WriteProtocolTest {
protected:
    // Stands for the printer: the PDF is what it was given, marked, so the test sees which
    // document went to it.
    ProtocolOutcome Write(ProtocolForm form) {
        // Counting the calls lets a test tell a PDF that was not requested from one that was
        // rendered but not stored.
        const PdfRenderer render = [this](std::string_view html) {
            ++renders;
            return "%PDF " + std::string(html);
        };
        return WriteProtocol(record, steps, states, form,
                             {base.path(), clock, prompts, shell, render});
    }
    int renders = 0;
};

TEST_F(WriteProtocolPdfTest, FinalIsPrintedBesideTheProtocolAndItsRecord) {
    record.serialNumber = 7;

    const ProtocolOutcome outcome = Write(ProtocolForm::Final);

    ASSERT_EQ(outcome.status, ProtocolStatus::Written);
    const std::filesystem::path pdf = Folder() / "Поверка ВМ7.14 Зав№7 от 15_12_2026 0905.pdf";
    EXPECT_EQ(PdfFileBeside(outcome.file), pdf);
    // The UTF-8 document itself, not the Windows-1251 bytes of the file.
    EXPECT_EQ(ReadBytes(pdf),
              "%PDF " + ProtocolDocument({record, steps, states}, ProtocolForm::Final, clock.now));
    EXPECT_TRUE(std::filesystem::exists(RecordFileBeside(outcome.file)));
    // The protocol alone is opened; the PDF is not shown as well.
    EXPECT_EQ(shell.opened, std::vector<std::filesystem::path>{outcome.file});
}

TEST_F(WriteProtocolPdfTest, InterimIsNeverPrinted) {
    EXPECT_EQ(Write(ProtocolForm::Interim).status, ProtocolStatus::Written);
    // The renderer was supplied, so a count of 0 proves that the interim form did not call it,
    // which the missing file alone would not show.
    EXPECT_EQ(renders, 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "tmp.pdf"));
}

TEST_F(WriteProtocolPdfTest, APdfThatCannotBeWrittenLeavesTheProtocolAndRecordAndOpensIt) {
    record.serialNumber = 7;
    const std::filesystem::path pdf = Folder() / "Поверка ВМ7.14 Зав№7 от 15_12_2026 0905.pdf";
    // Blocks the PDF's path in advance. The name must match serial number 7 and the fake clock's
    // moment exactly, or the PDF would be written beside the folder and the test would miss its
    // case.
    std::filesystem::create_directories(pdf);

    const ProtocolOutcome outcome = Write(ProtocolForm::Final);

    // The status differs from WriteFailed because the protocol itself exists and is still opened
    // for the operator.
    EXPECT_EQ(outcome.status, ProtocolStatus::PdfWriteFailed);
    EXPECT_EQ(ProtocolStatusText(outcome.status), "Ошибка записи протокола в формате PDF");
    EXPECT_TRUE(FileContains(outcome.file, "зав.№00007</h2>"));
    EXPECT_TRUE(std::filesystem::exists(RecordFileBeside(outcome.file)));
    EXPECT_TRUE(std::filesystem::is_directory(pdf));
    EXPECT_EQ(shell.opened, std::vector<std::filesystem::path>{outcome.file});
    // The three entries are the protocol, its record and the folder that blocks the PDF.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                            std::filesystem::directory_iterator()),
              3)
        << "no partial file is left";
}

// Each file of the final protocol is written on its own: one that cannot be written (a folder in
// its place, whatever the reason) keeps none of the others from being written, and says why.
TEST_F(WriteProtocolPdfTest, EachFinalFileIsWrittenWhateverBecomesOfTheOthers) {
    record.serialNumber = 7;
    const std::filesystem::path protocol = Folder() / "Поверка ВМ7.14 Зав№7 от 15_12_2026 0905.htm";
    // Each path takes one turn at being blocked, the record and the PDF being derived from the
    // protocol's path by their extensions.
    const std::filesystem::path files[] = {RecordFileBeside(protocol), protocol,
                                           PdfFileBeside(protocol)};
    const PdfRenderer render = [](std::string_view html) { return "%PDF " + std::string(html); };
    for (const auto& blocked : files) {
        SCOPED_TRACE(blocked.filename().string());
        // Clears the previous round; otherwise a file left from it could pass for one written in
        // this round.
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(blocked);

        const FinalProtocolFiles written = WriteFinalProtocolFiles(
            record, steps, states, {base.path(), clock, prompts, shell, render}, clock.now);

        // The PDF's entry is optional and is filled in here because a renderer was passed. Without
        // it the loop over All would not cover the third file.
        ASSERT_TRUE(written.pdf.has_value());
        for (const WrittenFile* file : written.All()) {
            if (file->path == blocked) {
                // The reason is kept with each file, so one failure does not hide what happened to
                // the others.
                EXPECT_EQ(file->failure, "на месте файла находится папка (errno 21)");
                EXPECT_TRUE(std::filesystem::is_directory(blocked));
            } else {
                EXPECT_TRUE(file->Written()) << file->failure;
                EXPECT_TRUE(std::filesystem::is_regular_file(file->path)) << file->path;
            }
        }
        const std::string lines = FileLines(written);
        EXPECT_NE(lines.find("Не записан файл " + blocked.string() +
                             ": на месте файла находится папка (errno 21)"),
                  std::string::npos)
            << lines;
        // The two kinds of line cannot be confused: "Записан файл" with its capital letter does
        // not occur inside "Не записан файл".
        for (const auto& other : files) {
            if (other != blocked) {
                EXPECT_NE(lines.find("Записан файл " + other.string()), std::string::npos) << lines;
            }
        }
    }
    EXPECT_TRUE(shell.opened.empty()) << "writing the files opens nothing";
    EXPECT_TRUE(prompts.shown.empty()) << "and asks nothing";
}

// The same record and moment give the same files, byte for byte, however late they are written.
TEST_F(WriteProtocolTest, TheSameMomentWritesTheSameFilesAgain) {
    record.serialNumber = 7;
    // A measured value makes the comparison cover sample data as well as the defaults.
    record.frequency[2].AddSample(50.02);
    const LocalTime moment{2026, 12, 15, 9, 5, 0};
    const FinalProtocolFiles first = WriteFinalProtocolFiles(
        record, steps, states, {base.path(), clock, prompts, shell}, moment);
    // Both files are read before the second write, because that write goes to the same paths and
    // replaces them.
    const std::string protocol = ReadBytes(first.protocol.path);
    const std::string kept = ReadBytes(first.record.path);
    // The clock moves on to the next day. If the writer consulted it instead of the given moment,
    // the name would change to 16_12_2026 1830 and the paths would differ.
    clock.now = {2026, 12, 16, 18, 30, 0};
    const FinalProtocolFiles again = WriteFinalProtocolFiles(
        record, steps, states, {base.path(), clock, prompts, shell}, moment);
    EXPECT_EQ(again.protocol.path, first.protocol.path);
    EXPECT_EQ(ReadBytes(again.protocol.path), protocol);
    EXPECT_EQ(ReadBytes(again.record.path), kept);
    // Two entries, the protocol and its record, show that the second write replaced the first
    // pair. No PDF is expected without a renderer.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()),
                            std::filesystem::directory_iterator()),
              2);
}

}  // namespace
}  // namespace tesmar
