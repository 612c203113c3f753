// Finish on a bench: one final protocol, record file and journal entry per position, each the
// one its single run writes, the entries sharing the run's id with their positions.

#include "tesmar/positions/bench_finish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/positions/bench_setup.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;
using testing::BenchSetup;
using testing::ReadBytes;
using testing::RecorderModel;
using testing::Single;
using testing::TempFolder;
using testing::UnitOf;

constexpr const char* kRunId = "0123456789abcdef";

std::string Pdf(std::string_view html) {
    return "%PDF " + std::string(html);
}

// Where Finish writes, and the entries it hands to the journal.
struct Desk {
    TempFolder folder;
    testing::RecordingShell shell;
    std::vector<NewJournalEntry> entries;

    std::function<std::string(const NewJournalEntry&)> Journal() {
        return [this](const NewJournalEntry& entry) {
            entries.push_back(entry);
            return std::string();
        };
    }
};

// The results of a position's manual checks, a little apart per position.
void FillSteps(StepResults& steps, int number) {
    steps.temperature = std::to_string(20 + number);
    steps.inspectionConfirmed = true;
    steps.insulationOk = number != 3;
    steps.insulationResistance = {"25", "30", "35", std::to_string(40 + number)};
}

// Three positions: the first measures on, the second falls silent during the second signal,
// the third fails its insulation and is left out of the runs after the first.
struct FinishBench : BenchSetup {
    FinishBench() {
        BuildThree();
        Connect();
        for (int n = 1; n <= 3; ++n) {
            FillSteps(bench->Position(n)->steps, n);
        }
        Measure(0);
        bench->Position(3)->LeaveOut();
        auto& script = recorders[2].failures[RecorderModel::kMeasure];
        script.assign(25, testing::Through());
        script.insert(script.end(), 1000, testing::Timeout());
        Measure(1);
    }

    // The single run of position `number` with the same inputs and readings, finished.
    NewJournalEntry Twin(int number, Desk& desk) {
        const std::map<int, std::string> addresses{{1, "1"}, {2, "2"}, {3, "1"}};
        Single twin(UnitOf(number), addresses.at(number));
        twin.clock.now = clock.now;
        twin.Measure(0);
        if (number == 2) {
            auto& script = twin.model.failures[RecorderModel::kMeasure];
            script.assign(25, testing::Through());
            script.insert(script.end(), 1000, testing::Timeout());
        }
        if (number != 3) {
            twin.Measure(1);
        }
        StepResults steps;
        FillSteps(steps, number);
        const ProtocolEnvironment protocol{desk.folder.path(), twin.clock, twin.prompts, desk.shell,
                                           Pdf};
        FinishWork work{twin.record, steps, twin.states, protocol};
        work.journal = [&](const FinishedProtocol& written) {
            desk.entries.push_back(FinishedVerification(
                twin.record, twin.states, steps, written.moment, written.recordText,
                written.protocolBytes, written.protocol.filename().string(),
                BenchIdentity{"B", "U"}));
            return std::string();
        };
        FinishProcedure finish(work, twin.prompts);
        const std::size_t told = twin.prompts.shown.size();
        EXPECT_TRUE(RunInPlace(finish).Succeeded());
        EXPECT_EQ(twin.prompts.shown.size(), told) << "Finish says nothing";
        return desk.entries.back();
    }
};

TEST(BenchFinishTest, EachPositionGetsItsSingleRunsProtocolRecordAndEntry) {
    FinishBench b;
    Desk desk;
    const ProtocolEnvironment protocol{desk.folder.path(), b.clock, b.prompts, desk.shell, Pdf};
    BenchFinish finish(*b.bench, {protocol, desk.Journal(), BenchIdentity{"B", "U"}, kRunId});
    ASSERT_EQ(finish.Procedures().size(), 3u) << "also the positions out of the runs";
    for (FinishProcedure* each : finish.Procedures()) {
        EXPECT_TRUE(RunInPlace(*each).Succeeded());
        EXPECT_EQ(each->End(), FinishEnd::Close);
    }
    EXPECT_TRUE(b.prompts.shown.empty());
    ASSERT_EQ(desk.entries.size(), 3u);
    EXPECT_EQ(desk.shell.opened.size(), 3u);

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("position " + std::to_string(n));
        const NewJournalEntry& entry = desk.entries[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(entry.serialNumber, UnitOf(n).serial);
        EXPECT_EQ(entry.run, (BenchRunPlace{kRunId, n}));
        EXPECT_EQ(entry.bench, "B");
        EXPECT_EQ(entry.loggedInAs, "U");
        // The files on disk are the ones the journal got.
        const fs::path file = ProtocolFolder(desk.folder.path()) / entry.protocolName;
        EXPECT_EQ(ReadBytes(file), entry.protocol);
        EXPECT_EQ(ReadBytes(RecordFileBeside(file)), entry.record);
        EXPECT_EQ(ReadBytes(PdfFileBeside(file)).substr(0, 5), "%PDF ");

        Desk single;
        const NewJournalEntry twin = b.Twin(n, single);
        EXPECT_EQ(entry.protocol, twin.protocol) << "byte for byte";
        EXPECT_EQ(entry.record, twin.record);
        EXPECT_EQ(entry.protocolName, twin.protocolName);
        EXPECT_EQ(entry.verdict, twin.verdict);
        EXPECT_EQ(entry.verifiedAt, twin.verifiedAt);
        EXPECT_EQ(twin.run, std::nullopt);
    }
    EXPECT_NE(desk.entries[0].protocol, desk.entries[1].protocol);
}

// A position whose protocol cannot be written is named in the operator's Retry/Cancel; given up,
// it writes nothing and enters nothing, and the others are written and entered.
TEST(BenchFinishTest, AProtocolThatCannotBeWrittenNamesItsPosition) {
    FinishBench b;
    Desk desk;
    const fs::path blocked =
        ProtocolFolder(desk.folder.path()) / FinalProtocolFileName(UnitOf(2).serial, b.clock.Now());
    fs::create_directories(blocked / "in the way");
    const ProtocolEnvironment protocol{desk.folder.path(), b.clock, b.prompts, desk.shell, Pdf};
    BenchFinish finish(*b.bench, {protocol, desk.Journal(), BenchIdentity{"B", "U"}, kRunId});
    b.prompts.answers.assign(1, Answer::Cancel);
    for (FinishProcedure* each : finish.Procedures()) {
        EXPECT_TRUE(RunInPlace(*each).Succeeded());
    }
    ASSERT_EQ(b.prompts.shown.size(), 1u);
    EXPECT_EQ(b.prompts.shown[0].text.rfind("Место 2: ", 0), 0u) << b.prompts.shown[0].text;
    EXPECT_EQ(b.prompts.shown[0].buttons, MessageButtons::RetryCancel);
    ASSERT_EQ(desk.entries.size(), 2u);
    EXPECT_EQ(desk.entries[0].run, (BenchRunPlace{kRunId, 1}));
    EXPECT_EQ(desk.entries[1].run, (BenchRunPlace{kRunId, 3}));
}

// A bench of one is the single recorder: its entry carries no run, its messages are unnamed.
TEST(BenchFinishTest, ABenchOfOneFinishesAsTheSingleRecorder) {
    BenchSetup b;
    b.Build({{1, {"115200", "COM1", "1"}}});
    b.Connect();
    b.Measure(0);
    Desk desk;
    desk.shell.succeed = false;  // nothing shows the protocol: the operator is told where it is
    const ProtocolEnvironment protocol{desk.folder.path(), b.clock, b.prompts, desk.shell, Pdf};
    BenchFinish finish(*b.bench, {protocol, desk.Journal(), BenchIdentity{"B", "U"}, kRunId});
    EXPECT_TRUE(RunInPlace(finish.Of(1)).Succeeded());
    ASSERT_EQ(desk.entries.size(), 1u);
    EXPECT_EQ(desk.entries[0].run, std::nullopt);
    ASSERT_EQ(b.prompts.shown.size(), 1u);
    EXPECT_NE(b.prompts.shown[0].text.rfind("Место", 0), 0u) << b.prompts.shown[0].text;
}

}  // namespace
}  // namespace tesmar
