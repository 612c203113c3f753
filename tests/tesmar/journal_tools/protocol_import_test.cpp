/*
 * Imports a folder tree holding good, incomplete and unreadable protocols into a fresh test
 * journal, then imports it again. The fixture's helper scans the folders, steps the import to its
 * end and returns the report, which the test compares with what the journal then holds.
 */
#include "tesmar/journal_tools/protocol_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::WriteProtocolPair;

class ProtocolImportTest : public ::testing::Test {
protected:
    ProtocolImportTest() : journal(testing::OpenTestJournal(folder.path())) {}

    // Before each step Position() must equal the steps already taken, and their total must equal
    // Count(). EXPECT_EQ evaluates steps++ once, so the count stays exact.
    ImportReport Import(const std::vector<std::filesystem::path>& folders) {
        ProtocolImport import(*journal, ScanProtocolFolders(folders), {"bench-7", "operator"});
        std::size_t steps = 0;
        while (!import.Done()) {
            EXPECT_EQ(import.Position(), steps++);
            import.Step();
        }
        EXPECT_EQ(steps, import.Count());
        return import.Report();
    }

    // Declared before the journal, which is opened inside it: members are destroyed in reverse, so
    // the journal goes before its folder.
    testing::TempFolder folder;
    std::unique_ptr<Journal> journal;
};

TEST_F(ProtocolImportTest, TakesEveryPairBelowTheFoldersOnceAndNamesWhatItLeaves) {
    const auto protocols = folder.path() / "bench" / "Protocol";
    WriteProtocolPair(protocols, "periodic_all_pass", 1, Moment(2026, 1, 5));
    WriteProtocolPair(protocols / "2025", "failed_inspection", 2, Moment(2025, 6, 7));
    const auto lonely = WriteProtocolPair(protocols, "primary_all_manual", 3, Moment(2026, 2, 1));
    std::filesystem::remove(std::filesystem::path(lonely).replace_extension(".htm"));
    const auto broken = WriteProtocolPair(protocols, "periodic_all_pass", 4, Moment(2026, 3, 1));
    // Opening the stream truncates the record, leaving unfinished JSON.
    std::ofstream(broken) << "{";
    std::ofstream(protocols / "notes.txt") << "not a protocol";

    const ImportReport first = Import({protocols, folder.path() / "missing"});

    EXPECT_EQ(first.added, 2u);
    EXPECT_EQ(first.alreadyThere, 0u);
    // The missing folder, the record without its .htm and the broken record; notes.txt is not
    // reported.
    ASSERT_EQ(first.refused.size(), 3u);
    EXPECT_TRUE(first.refused[0].starts_with((folder.path() / "missing").string() + ": "))
        << first.refused[0];
    EXPECT_EQ(first.refused[1], lonely.string() + ": no protocol (.htm) beside it");
    EXPECT_TRUE(first.refused[2].starts_with(broken.string() + ": ")) << first.refused[2];
    const std::vector<JournalEntry> entries = journal->Find({});
    ASSERT_EQ(entries.size(), 2u);
    // Serial 2 comes first although written second: 2025-06-07 precedes 2026-01-05.
    EXPECT_EQ(entries[0].serialNumber, 2);
    EXPECT_EQ(entries[0].bench, "bench-7");
    EXPECT_EQ(entries[1].protocolName, FinalProtocolFileName(1, Moment(2026, 1, 5)));
    EXPECT_EQ(journal->Get(entries[1].id)->protocol,
              testing::ReadBytes(testing::GoldenPath("periodic_all_pass.htm")));

    // The same two pairs are recognised, so nothing is added twice.
    const ImportReport second = Import({protocols});
    EXPECT_EQ(second.added, 0u);
    EXPECT_EQ(second.alreadyThere, 2u);
    EXPECT_EQ(journal->Find({}).size(), 2u);
}

}  // namespace
}  // namespace tesmar
