/*
 * Checks how a finished verification becomes a journal entry. One route starts from a record's
 * text with the protocol's bytes and name, another from the protocol file on disk, a third from
 * the verification in memory. The first test compares the entry with what ParseRecordFile reads
 * from the same text, and the second requires the memory and disk routes to agree. The bench's
 * identity is handed in separately, and the last test checks the one ThisBench gives.
 */
#include "tesmar/journal/finished_verification.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"
#include "tests/support/fake_seams.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

// The expected verdicts are written out by hand because the verdict is worked out from the
// results; the other record fields are compared with the parsed file.
TEST(FinishedVerificationTest, ReadsTheEntryFromTheRecord) {
    struct Case {
        const char* record;
        Verdict verdict;
    };
    const Case cases[] = {
        {"periodic_all_pass.json", Verdict::Passed},
        {"failed_inspection.json", Verdict::Failed},
        {"phase_b_beyond_tolerance.json", Verdict::Failed},
        {"failed_climate.json", Verdict::NoResult},
    };
    const BenchIdentity bench{"bench-7", "ivanov"};
    for (const Case& c : cases) {
        const std::string record = testing::ReadBytes(testing::GoldenPath(c.record));
        const RecordFile file = ParseRecordFile(record);
        const NewJournalEntry entry =
            FinishedVerification(record, "protocol bytes", "protocol.htm", bench);
        EXPECT_EQ(entry.verdict, c.verdict) << c.record;
        // The text must be kept byte for byte, since the entry's id is computed from it.
        EXPECT_EQ(entry.record, record);
        EXPECT_EQ(entry.serialNumber, file.record.serialNumber);
        EXPECT_EQ(entry.kind, file.record.kind);
        EXPECT_EQ(entry.verifiedAt, file.localTime);
        EXPECT_EQ(entry.protocol, "protocol bytes");
        EXPECT_EQ(entry.protocolName, "protocol.htm");
        EXPECT_EQ(entry.bench, "bench-7");
        EXPECT_EQ(entry.loggedInAs, "ivanov");
        EXPECT_FALSE(entry.replaces);
        EXPECT_FALSE(entry.run);  // a recorder verified alone

        // One position of a bench's run: the entry carries the run and the position.
        BenchIdentity placed = bench;
        // Set on a copy, so that bench still has no run when the next case expects none.
        placed.run = BenchRunPlace{"5a0c71f2d9e84b36", 4};
        EXPECT_EQ(FinishedVerification(record, "protocol bytes", "protocol.htm", placed).run,
                  placed.run);
    }
    // Valid JSON that holds no record must throw, not give an entry of default values.
    EXPECT_THROW(FinishedVerification("{}", "", "", bench), RecordFileError);
}

// Finish hands the journal the verification in memory and the bytes it wrote; the entry is the
// one read back from the files written, for every golden verification (passed, failed, no
// result, either kind, any serial number).
TEST(FinishedVerificationTest, TheEntryFromMemoryIsTheEntryReadFromTheFilesWritten) {
    const BenchIdentity bench{"bench-7", "ivanov"};
    int records = 0;
    // An empty name gives the golden folder itself, so a newly added record is covered without
    // being listed here.
    for (const auto& golden : std::filesystem::directory_iterator(testing::GoldenPath(""))) {
        if (golden.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(golden.path().filename().string());
        ++records;
        const RecordFile file = ParseRecordFile(testing::ReadBytes(golden.path()));
        testing::TempFolder folder;
        testing::FakeClock clock;
        testing::ScriptedPrompts prompts;
        testing::RecordingShell shell;
        const ProtocolEnvironment environment{folder.path(), clock, prompts, shell};
        // The record's own time is used here and again for the entry from memory below, so that
        // verifiedAt can match.
        const FinalProtocolFiles files = WriteFinalProtocolFiles(
            file.record, file.steps, file.states, environment, file.localTime);
        // Stops here on failure, because the next step reads both files back.
        ASSERT_TRUE(files.protocol.Written() && files.record.Written());

        // Takes the protocol's path alone; the record written with it has to be found from there.
        const NewJournalEntry read = FinishedVerificationFiles(files.protocol.path, bench);
        const NewJournalEntry memory = FinishedVerification(
            file.record, file.states, file.steps, file.localTime, files.recordText,
            files.protocolBytes, files.protocol.path.filename().string(), bench);
        EXPECT_EQ(memory.record, read.record);
        EXPECT_EQ(memory.protocol, read.protocol);
        EXPECT_EQ(memory.protocolName, read.protocolName);
        EXPECT_EQ(memory.serialNumber, read.serialNumber);
        EXPECT_EQ(memory.kind, read.kind);
        EXPECT_EQ(memory.verifiedAt, read.verifiedAt);
        EXPECT_EQ(memory.verdict, read.verdict);
        EXPECT_EQ(memory.bench, read.bench);
        EXPECT_EQ(memory.loggedInAs, read.loggedInAs);
        EXPECT_FALSE(memory.replaces);
    }
    // Without a minimum, a folder with no records would pass having compared nothing.
    EXPECT_GE(records, 10);
}

// The values depend on the machine and the user, so the test asks just that neither is empty.
TEST(FinishedVerificationTest, ThisBenchHasANameAndAUser) {
    const BenchIdentity bench = ThisBench();
    EXPECT_FALSE(bench.bench.empty());
    EXPECT_FALSE(bench.loggedInAs.empty());
}

}  // namespace
}  // namespace tesmar
