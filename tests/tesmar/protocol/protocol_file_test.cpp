/*
 * Checks the lowest layer of protocol output: how files are named, how one is replaced on disk and
 * how an error is put into words. ReplaceFileContents gets the most attention, because its callers
 * rely on the target holding one whole version. Each test that writes works in a TempFolder of its
 * own. The concurrency test forks real processes, so it needs a POSIX system.
 */
#include "tesmar/protocol/protocol_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

TEST(FinalProtocolFileName, CarriesSerialNumberAndMinute) {
    struct Case {
        int serial;
        LocalTime time;
        const char* expected;
    };
    // Seconds are dropped and the serial number is not padded. Day, month, hour and minute are
    // zero-filled to two digits, while a short year is filled with a blank to four, so 999 gives
    // "28_02_ 999".
    const Case cases[] = {
        {123, {2026, 12, 15, 9, 5, 30}, "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm"},
        {7, {2027, 1, 5, 23, 59, 0}, "Поверка ВМ7.14 Зав№7 от 05_01_2027 2359.htm"},
        {100000, {999, 2, 28, 0, 0, 0}, "Поверка ВМ7.14 Зав№100000 от 28_02_ 999 0000.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinalProtocolFileName(c.serial, c.time), c.expected);
    }
    EXPECT_EQ(InterimProtocolFileName(), "tmp.htm");
    EXPECT_EQ(ProtocolFolder("/base"), "/base/Protocol");
}

TEST(ReplaceFileContents, WritesExactBytesAndReplacesWhole) {
    testing::TempFolder folder;
    const auto file = folder.path() / "a.htm";
    ASSERT_TRUE(ReplaceFileContents(file, std::string("long old content\r\n", 18)));
    // The explicit length keeps the embedded zero byte, at which a plain literal would end. The
    // new text has 4 bytes against 18 before, so a leftover tail would show.
    ASSERT_TRUE(ReplaceFileContents(file, std::string("\xC0\0\r\n", 4)));
    EXPECT_EQ(testing::ReadBytes(file), std::string("\xC0\0\r\n", 4));
}

TEST(ReplaceFileContents, MissingFolderFails) {
    testing::TempFolder folder;
    EXPECT_FALSE(ReplaceFileContents(folder.path() / "missing" / "a.htm", "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// A folder in the file's place gives errno 21 and a missing parent folder errno 2. The same error
// object is passed to all three calls, so the last check proves that a success clears what an
// earlier failure left.
TEST(ReplaceFileContents, AFailureSaysWhy) {
    testing::TempFolder folder;
    const auto blocked = folder.path() / "a.htm";
    std::filesystem::create_directory(blocked);
    std::error_code error;
    EXPECT_FALSE(ReplaceFileContents(blocked, "x", error));
    EXPECT_EQ(FileErrorText(error), "на месте файла находится папка (errno 21)");
    EXPECT_FALSE(ReplaceFileContents(folder.path() / "missing" / "a.htm", "x", error));
    EXPECT_EQ(FileErrorText(error), "файл или папка не найдены (errno 2)");
    EXPECT_TRUE(ReplaceFileContents(folder.path() / "b.htm", "x", error));
    EXPECT_FALSE(error);
}

// EXDEV stands for a reason without a wording of its own: it falls back to the general text, and
// the number is still shown. The numbers are those of Linux.
TEST(FileErrorText, NamesTheCommonReasonsAndKeepsTheNumber) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {ENOSPC, "нет места на диске (errno 28)"},
        {EACCES, "нет доступа (errno 13)"},
        {EROFS, "диск доступен только для чтения (errno 30)"},
        {EFBIG, "слишком большой файл (errno 27)"},
        {ENOTDIR, "на месте папки находится файл (errno 20)"},
        {EXDEV, "системная ошибка (errno 18)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileErrorText(std::error_code(c.number, std::generic_category())), c.text);
    }
}

// Two programs replace one file over and over at the same moment: each write publishes a whole
// file of its own, never a mix of both, and neither is told it failed.
TEST(ReplaceFileContents, TwoProgramsWritingOneFileEachPublishAWholeFile) {
    testing::TempFolder folder;
    const auto file = folder.path() / "verification.json";
    // Different letters and different lengths make any blend or cut-off file unequal to both
    // texts.
    const std::string texts[] = {std::string(200000, 'a') + "\n", std::string(150000, 'b') + "\n"};
    // The file has to exist before the writers start, or an early read below would find nothing
    // and count as mixed.
    ASSERT_TRUE(ReplaceFileContents(file, texts[0]));
    constexpr int kWrites = 150;
    std::vector<pid_t> writers;
    for (const std::string& text : texts) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Failures are counted and passed on through the exit status, because an expectation
            // that fails in the child would not reach the parent's test result.
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) {
                failed += ReplaceFileContents(file, text) ? 0 : 1;
            }
            // _exit skips destructors and exit handlers, so the child does not tear down the
            // folder object and test state it copied from the parent.
            _exit(failed == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    int mixed = 0;
    // Reads while the children may still be writing. Each read must equal one text entirely; which
    // of the two it is depends on timing.
    for (int i = 0; i < 300; ++i) {
        const std::string seen = testing::ReadBytes(file);
        mixed += seen == texts[0] || seen == texts[1] ? 0 : 1;
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported failure";
    }
    EXPECT_EQ(mixed, 0) << "a reader saw a file of neither writer";
    const std::string last = testing::ReadBytes(file);
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    // After 301 successful writes only the target may remain, so a temporary file that was not
    // renamed or removed fails here.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename(), "verification.json") << "left behind";
    }
}

// A partial file's name is a dot, the full target name, two numbers joined by a hyphen and
// ".partial". The near misses are a sibling whose name merely starts alike, the target itself and
// a name without the numbers.
TEST(IsPartialFileOf, KnowsOnlyTheTemporaryFilesOfThatFile) {
    const std::filesystem::path file = "/data/verification-in-progress.json";
    EXPECT_TRUE(IsPartialFileOf(file, "/data/.verification-in-progress.json.123-4.partial"));
    EXPECT_FALSE(IsPartialFileOf(file, "/data/.verification-in-progress-2.json.123-4.partial"));
    EXPECT_FALSE(IsPartialFileOf(file, "/data/verification-in-progress.json"));
    EXPECT_FALSE(IsPartialFileOf(file, "/data/.verification-in-progress.json.partial"));
}

}  // namespace
}  // namespace tesmar
