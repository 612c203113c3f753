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
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("journal-delivery-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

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
    EXPECT_EQ(delivery.Deliver(TestEntry(2, {2026, 1, 2})), "");
    EXPECT_EQ(delivery.Deliver(TestEntry(2, {2026, 1, 2})), "");  // the same Finish again
    EXPECT_EQ(queue.Waiting(), 2u);

    // The next run finds them waiting.
    reachable_ = true;
    JournalDelivery nextRun(Opener(), queue);
    EXPECT_EQ(nextRun.DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_EQ(nextRun.Deliver(TestEntry(1, {2026, 1, 1})), "");
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(JournalDeliveryTest, NothingWaitingMeansNoConnectionAtStart) {
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    reachable_ = false;
    EXPECT_EQ(delivery.DeliverWaiting(), "");
    EXPECT_EQ(opened_, 0);
}

TEST_F(JournalDeliveryTest, AnEntryTheJournalRefusesStaysWhileTheOthersGo) {
    JournalQueue queue(folder_ / "queue");
    NewJournalEntry orphan = TestEntry(1, {2026, 1, 1});
    orphan.replaces = "an entry this journal never had";
    ASSERT_TRUE(queue.Put(orphan));
    ASSERT_TRUE(queue.Put(TestEntry(2, {2026, 1, 2})));
    JournalDelivery delivery(Opener(), queue);
    EXPECT_EQ(delivery.DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 1u);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].serialNumber, 2);
}

TEST_F(JournalDeliveryTest, WithoutAQueueTheEntryStillGoesOrTheOperatorIsToldEachTime) {
    std::ofstream(folder_ / "queue") << "a file where the queue's folder would be";
    JournalQueue queue(folder_ / "queue");
    JournalDelivery delivery(Opener(), queue);
    EXPECT_EQ(delivery.Deliver(TestEntry(1, {2026, 1, 1})), "");
    EXPECT_EQ(Entries().size(), 1u);
    reachable_ = false;
    for (int serial : {2, 3}) {
        const std::string told = delivery.Deliver(TestEntry(serial, {2026, 1, 2}));
        EXPECT_NE(told.find("ни сохранить в очереди"), std::string::npos) << told;
    }
}

}  // namespace
}  // namespace tesmar
