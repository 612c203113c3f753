/*
 * Checks how JournalDelivery passes finished verifications to the journal, or to a JournalQueue on
 * disk when the journal cannot take them. Deliver sends one entry and DeliverWaiting sends what
 * the queue holds; both return the text for the operator, empty when there is nothing to tell. A
 * new JournalDelivery over the same queue plays the next start of the program, since what the
 * operator has already been told is remembered per delivery. The fixture gives each test its own
 * folder, with a switch that makes the journal unreachable.
 */
#include "tesmar/journal/journal_delivery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/tesmar/journal/journal_test_entries.h"

namespace tesmar {
namespace {

using testing::TestEntry;

// A SQLite journal that can be made unreachable, and a queue beside it.
class JournalDeliveryTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests running side by side out of each other's
    // folders. Clearing first removes what an earlier run with the same process id may have left.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("journal-delivery-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The closure reads reachable_ at each call, so a test can cut or restore the journal after
    // the delivery is built. Failed attempts are counted too, because opened_ goes up before the
    // throw. It holds the fixture's pointer and must not outlive it.
    JournalDelivery::Opener Opener() {
        return [this] {
            ++opened_;
            if (!reachable_) {
                throw JournalError(JournalErrorCode::Unreachable, "server down");
            }
            return OpenJournal({JournalLocation::Kind::SQLite, Location()});
        };
    }
    std::string Location() const { return (folder_ / "journal.sqlite").string(); }
    // Opens the journal directly, past Opener, so it works while reachable_ is false and leaves
    // opened_ alone.
    std::vector<JournalEntry> Entries() const {
        return OpenJournal({JournalLocation::Kind::SQLite, Location()})->Find({});
    }

    std::filesystem::path folder_;
    bool reachable_ = true;
    int opened_ = 0;
};

TEST_F(JournalDeliveryTest, AReachableJournalTakesTheEntryAndNothingWaits) {
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    const NewJournalEntry entry = TestEntry(1, {2026, 1, 1});
    EXPECT_EQ(delivery.Deliver(entry), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    // The id follows from the record's text, so the entry can be looked up without Deliver
    // returning anything.
    const std::optional<JournalEntry> kept =
        OpenJournal({JournalLocation::Kind::SQLite, Location()})->Get(JournalEntryId(entry.record));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->protocol, entry.protocol);
    EXPECT_EQ(kept->bench, entry.bench);
}

TEST_F(JournalDeliveryTest, EntriesWaitWhileUnreachableTheOperatorHearsOnceAndNoneGoTwice) {
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    reachable_ = false;
    const std::string first = delivery.Deliver(TestEntry(1, {2026, 1, 1}));
    EXPECT_NE(first.find("Журнал поверок недоступен"), std::string::npos) << first;
    // Queued as well, but silently: this delivery has already told the operator that the journal
    // is down.
    EXPECT_EQ(delivery.Deliver(TestEntry(2, {2026, 1, 2})), "");
    EXPECT_EQ(delivery.Deliver(TestEntry(2, {2026, 1, 2})), "");  // the same Finish again
    // Three entries were queued after the journal went down, but two of them have the same record,
    // so two wait.
    EXPECT_EQ(queue.Waiting(), 2u);

    // The next run finds them waiting.
    reachable_ = true;
    JournalDelivery nextRun(Opener(), queue);
    EXPECT_EQ(nextRun.DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_EQ(Entries().size(), 2u);
    // Entry 1 is in the journal by now. Sending it again counts as success, with no message and no
    // third entry.
    EXPECT_EQ(nextRun.Deliver(TestEntry(1, {2026, 1, 1})), "");
    EXPECT_EQ(Entries().size(), 2u);
}

// The entries of a bench's run that waited for the journal arrive with their run and positions;
// the one of a recorder verified alone with none.
TEST_F(JournalDeliveryTest, EntriesOfABenchRunWaitWithTheirRunAndPositions) {
    JournalQueue queue(folder_ / "queue");
    reachable_ = false;
    std::vector<NewJournalEntry> waiting;
    for (int position = 1; position <= 3; ++position) {
        waiting.push_back(TestEntry(position, {2026, 1, 1}));
        waiting.back().run = BenchRunPlace{"5a0c71f2d9e84b36", position};
    }
    // A different serial number from the three above, and no run, so the comparison below expects
    // an empty one.
    waiting.push_back(TestEntry(9, {2026, 1, 1}));
    JournalDelivery delivery(Opener(), queue);
    for (const NewJournalEntry& entry : waiting) {
        delivery.Deliver(entry);
    }
    // Makes sure all four went through the queue; otherwise the check of their runs would say
    // nothing about waiting.
    ASSERT_EQ(queue.Waiting(), waiting.size());
    reachable_ = true;
    EXPECT_EQ(JournalDelivery(Opener(), queue).DeliverWaiting(), "");
    const std::unique_ptr<Journal> journal =
        OpenJournal({JournalLocation::Kind::SQLite, Location()});
    for (const NewJournalEntry& entry : waiting) {
        const std::optional<JournalEntry> kept = journal->Get(JournalEntryId(entry.record));
        ASSERT_TRUE(kept) << entry.serialNumber;
        EXPECT_EQ(kept->run, entry.run) << entry.serialNumber;
    }
}

TEST_F(JournalDeliveryTest, NothingWaitingMeansNoConnectionAtStart) {
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    reachable_ = false;
    EXPECT_EQ(delivery.DeliverWaiting(), "");
    // With an empty queue the opener must not be called at all; here it would have thrown, as
    // reachable_ is false.
    EXPECT_EQ(opened_, 0);
}

// An entry the journal refuses stays in the queue with the reason beside it; the operator hears of
// it once in each run, at the start of the next one too, and the queue's listing shows why.
TEST_F(JournalDeliveryTest, AnEntryTheJournalRefusesStaysWhileTheOthersGoAndTheOperatorIsTold) {
    JournalQueue queue(folder_ / "queue");
    NewJournalEntry orphan = TestEntry(1, {2026, 1, 1, 9, 5, 0});
    // An id that no entry in the journal has, which is why the journal refuses this one.
    orphan.replaces = std::string(64, 'a');
    ASSERT_TRUE(queue.Put(orphan));
    ASSERT_TRUE(queue.Put(TestEntry(2, {2026, 1, 2})));
    JournalDelivery delivery(Opener(), queue);
    const std::string told = delivery.DeliverWaiting();
    EXPECT_NE(told.find("Журнал поверок не принял поверки"), std::string::npos) << told;
    // The operator sees serial number 1 padded to five digits and the moment {2026, 1, 1, 9, 5, 0}
    // as 01.01.2026 09:05. The search ends after four letters of the id; the full reason is
    // checked in the queue's listing below.
    EXPECT_NE(told.find("зав.№00001 от 01.01.2026 09:05: В журнале поверок нет такой записи: "
                        "replaces aaaa"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("tesmar-journal queue"), std::string::npos) << told;
    EXPECT_EQ(queue.Waiting(), 1u);
    // The refused entry must not hold up the one queued with it.
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].serialNumber, 2);
    const std::vector<QueuedEntry> listed = queue.List();
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(listed[0].entry);
    EXPECT_EQ(listed[0].entry->record, orphan.record);
    EXPECT_EQ(listed[0].refusal,
              "В журнале поверок нет такой записи: replaces " + std::string(64, 'a'));

    // Once in a run: a later Finish of this run does not repeat it.
    EXPECT_EQ(delivery.Deliver(TestEntry(3, {2026, 1, 3})), "");
    // Equality with the first message also shows that entry 3 went to the journal and added
    // nothing to what is reported.
    EXPECT_EQ(JournalDelivery(Opener(), queue).DeliverWaiting(), told) << "the next start";

    // Once the journal takes it, it leaves the queue with its reason.
    NewJournalEntry original = TestEntry(4, {2025, 12, 1});
    // The id is computed from the record, so this text gives the original an id of its own for the
    // orphan to name.
    original.record = "{\"the original\": 1}";
    OpenJournal({JournalLocation::Kind::SQLite, Location()})->Add(original);
    orphan.replaces = JournalEntryId(original.record);
    // The queued copy still names the missing id and would be refused again, so its file goes
    // before the corrected entry is put. The record is unchanged, and so is the entry's id.
    std::filesystem::remove(listed[0].file);
    ASSERT_TRUE(queue.Put(orphan));
    EXPECT_EQ(JournalDelivery(Opener(), queue).DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_TRUE(queue.List().empty());
    // Counts the files on disk, so a reason left behind without its entry would show even if the
    // listing passed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "queue"),
                            std::filesystem::directory_iterator()),
              0)
        << "the reason went with the entry";
}

// An entry queued while the lab's shared journal was unreachable waits for that journal, even when
// the next start works with another; entries queued before they named their journal go anywhere.
TEST_F(JournalDeliveryTest, AnEntryWaitsForTheJournalItWasMeantFor) {
    // Nothing exists at this path yet, not even its folder, and that makes the shared journal
    // unreachable until the folder and journal are made further down.
    const JournalLocation shared{JournalLocation::Kind::SQLite,
                                 (folder_ / "shared" / "journal.sqlite").string(), false};
    const JournalLocation local{JournalLocation::Kind::SQLite, Location()};
    OpenJournal(local);
    JournalQueue queue(folder_ / "queue");
    const NewJournalEntry entry = TestEntry(1, {2026, 1, 1, 9, 5, 0});
    const std::string waiting =
        JournalDelivery(shared, queue, RunKind::Recorder, {"bench-1", "x"}).Deliver(entry);
    EXPECT_NE(waiting.find("Журнал поверок недоступен"), std::string::npos) << waiting;
    ASSERT_EQ(queue.List().size(), 1u);
    // The queued entry carries the identity of its journal; a later delivery compares it with its
    // own before sending.
    EXPECT_EQ(queue.List()[0].journal, JournalIdentity(shared));

    const std::string told =
        JournalDelivery(local, queue, RunKind::Recorder, {"bench-1", "x"}).DeliverWaiting();
    EXPECT_NE(told.find("для другого журнала поверок"), std::string::npos) << told;
    EXPECT_NE(told.find("зав.№00001 от 01.01.2026 09:05 — журнал " + JournalIdentity(shared)),
              std::string::npos)
        << told;
    // Being able to open the local journal is not enough: the entry stays queued and the operator
    // is told which journal it waits for.
    EXPECT_TRUE(Entries().empty()) << "the local journal took what was meant for the shared one";
    EXPECT_EQ(queue.Waiting(), 1u);

    std::filesystem::create_directories(folder_ / "shared");
    // createIfMissing is set on a copy, so the deliveries below still use the location as the
    // entry was queued for it.
    JournalLocation made = shared;
    made.createIfMissing = true;
    OpenJournal(made);
    EXPECT_EQ(JournalDelivery(shared, queue, RunKind::Recorder).DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_EQ(OpenJournal(shared)->Find({}).size(), 1u);

    ASSERT_TRUE(queue.Put(TestEntry(2, {2026, 1, 2})));  // names no journal
    EXPECT_EQ(JournalDelivery(local, queue, RunKind::Recorder).DeliverWaiting(), "");
    // One entry, the one that named no journal; the first went to the shared journal.
    EXPECT_EQ(Entries().size(), 1u);
}

// The simulator's readings are made up: its Finish adds nothing to a journal or to the queue.
TEST_F(JournalDeliveryTest, ASimulatorRunEntersNeitherTheJournalNorTheQueue) {
    const JournalLocation local{JournalLocation::Kind::SQLite, Location()};
    JournalQueue queue(folder_ / "queue");
    // Simulated readings are held back at three places, tested in turn: a delivery of the
    // Simulator kind, an entry marked simulated, and the queue's own Put.
    JournalDelivery simulator(local, queue, RunKind::Simulator, {"bench-1", "x"});
    VerificationRecord record;
    record.serialNumber = 9;
    EXPECT_EQ(
        simulator.DeliverFinished(record, SignalStateTable{}, StepResults{}, {2026, 1, 1, 9, 0, 0},
                                  folder_ / "Поверка ВМ7.14 Зав№9 от 01_01_2026 0900.htm",
                                  "<html>protocol</html>", "{\"record\": 9}"),
        "");
    NewJournalEntry simulated = TestEntry(9, {2026, 1, 1});
    simulated.simulated = true;
    EXPECT_EQ(simulator.Deliver(simulated), "");
    // Here the delivery is a recorder's, so the entry's own mark has to be enough to stop it.
    EXPECT_EQ(JournalDelivery(local, queue, RunKind::Recorder).Deliver(simulated), "");
    EXPECT_FALSE(queue.Put(simulated));
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(JournalDeliveryTest, WithoutAQueueTheEntryStillGoesOrTheOperatorIsToldEachTime) {
    // A plain file at this path keeps the queue from making its folder, so nothing can be stored
    // there.
    std::ofstream(folder_ / "queue") << "a file where the queue's folder would be";
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    // A queue that cannot store must not stop an entry while the journal itself can be reached.
    EXPECT_EQ(delivery.Deliver(TestEntry(1, {2026, 1, 1})), "");
    EXPECT_EQ(Entries().size(), 1u);
    reachable_ = false;
    // Two entries through the same delivery, and both must be reported: neither was kept anywhere,
    // so the rule of telling once per run does not apply.
    for (int serial : {2, 3}) {
        const std::string told = delivery.Deliver(TestEntry(serial, {2026, 1, 2}));
        EXPECT_NE(told.find("ни сохранить в очереди"), std::string::npos) << told;
    }
}

}  // namespace
}  // namespace tesmar
