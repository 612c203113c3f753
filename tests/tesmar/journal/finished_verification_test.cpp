#include "tesmar/journal/finished_verification.h"

#include <gtest/gtest.h>

#include "tesmar/protocol/record_file.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/golden_files.h"

namespace tesmar {
namespace {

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
        EXPECT_EQ(entry.record, record);
        EXPECT_EQ(entry.serialNumber, file.record.serialNumber);
        EXPECT_EQ(entry.kind, file.record.kind);
        EXPECT_EQ(entry.verifiedAt, file.localTime);
        EXPECT_EQ(entry.protocol, "protocol bytes");
        EXPECT_EQ(entry.protocolName, "protocol.htm");
        EXPECT_EQ(entry.bench, "bench-7");
        EXPECT_EQ(entry.loggedInAs, "ivanov");
        EXPECT_FALSE(entry.replaces);
    }
    EXPECT_THROW(FinishedVerification("{}", "", "", bench), RecordFileError);
}

TEST(FinishedVerificationTest, ThisBenchHasANameAndAUser) {
    const BenchIdentity bench = ThisBench();
    EXPECT_FALSE(bench.bench.empty());
    EXPECT_FALSE(bench.loggedInAs.empty());
}

}  // namespace
}  // namespace tesmar
