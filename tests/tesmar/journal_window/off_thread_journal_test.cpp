// The window's calls on the journal run on a thread of their own; the window's thread goes on
// handling its events while one is out.
#include "tesmar/journal_window/off_thread_journal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tesmar/journal_window/journal_window.h"
#include "tests/support/forwarding_journal.h"
#include "tests/tesmar/journal_window/journal_window_bench.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::Verification;

// The journal noting the thread of every call; a listing can be held inside the journal until
// the test lets it go (never on the window's own thread: that would only hang the test).
class HeldJournal final : public testing::ForwardingJournal {
public:
    using ForwardingJournal::ForwardingJournal;

    bool Add(const NewJournalEntry& entry) override {
        Note();
        return ForwardingJournal::Add(entry);
    }
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        Note();
        {
            std::unique_lock lock(mutex_);
            if (hold_ && std::this_thread::get_id() != window_) {
                held_ = true;
                released_.wait(lock, [this] { return !hold_; });
                held_ = false;
            }
        }
        return ForwardingJournal::Find(filter);
    }
    std::optional<JournalEntry> Get(const std::string& id) const override {
        Note();
        return ForwardingJournal::Get(id);
    }
    std::vector<DueEntry> DueList(int months, const LocalTime& today, int days) const override {
        Note();
        return ForwardingJournal::DueList(months, today, days);
    }
    std::vector<std::string> SkippedRows() const override {
        Note();
        return ForwardingJournal::SkippedRows();
    }

    void Hold() {
        const std::lock_guard lock(mutex_);
        hold_ = true;
    }
    bool Held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            hold_ = false;
        }
        released_.notify_all();
    }
    std::multiset<std::thread::id> Threads() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    void Note() const {
        const std::lock_guard lock(mutex_);
        threads_.insert(std::this_thread::get_id());
    }

    const std::thread::id window_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    bool hold_ = false;
    mutable bool held_ = false;
    mutable std::multiset<std::thread::id> threads_;
};

TEST(OffThreadJournal, TheWindowsCallsRunOffItsThreadWhileItHandlesItsEvents) {
    testing::TempFolder folder;
    const std::unique_ptr<Journal> stored = testing::OpenTestJournal(folder.path());
    for (int day = 1; day <= 5; ++day) {
        stored->Add(Verification("periodic_all_pass", 100 + day, Moment(2026, 2, day)));
    }
    HeldJournal journal(*stored);
    testing::RecordingOpener opener;
    testing::FakeClock clock;
    JournalWindow window(journal, opener, BenchIdentity{"bench-9", "operator"}, clock);
    window.show();
    EXPECT_EQ(window.Table()->model()->rowCount(), 5);

    // A listing held in the journal: the window's thread turns its timers meanwhile, and lets
    // the listing go from one of them.
    stored->Add(Verification("periodic_all_pass", 200, Moment(2026, 3, 1)));
    journal.Hold();
    int turnsWhileHeld = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (journal.Held()) {
            ++turnsWhileHeld;
            turns.stop();
            journal.Release();
        }
    });
    turns.start(0);
    window.Refresh();
    turns.stop();
    journal.Release();  // (when it was never held, the refresh has gone by without it)
    EXPECT_EQ(turnsWhileHeld, 1);
    EXPECT_EQ(window.Table()->model()->rowCount(), 6);

    const std::multiset<std::thread::id> threads = journal.Threads();
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "calls on the window's thread";
    EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 1u)
        << "calls on one thread";
}

// A failure comes back to the caller's thread as the journal threw it; the next call goes on.
TEST(OffThreadJournal, AFailureIsThrownInTheCallersThreadAsTheJournalThrewIt) {
    class Failing final : public testing::ForwardingJournal {
    public:
        using ForwardingJournal::ForwardingJournal;
        std::vector<DueEntry> DueList(int, const LocalTime&, int) const override {
            throw JournalError(JournalErrorCode::Unreachable, "server down");
        }
        void SetOwner(const std::string& id, const std::optional<std::string>&) override {
            throw JournalError(JournalErrorCode::NotFound, id);
        }
    };
    testing::TempFolder folder;
    const std::unique_ptr<Journal> stored = testing::OpenTestJournal(folder.path());
    Failing failing(*stored);
    OffThreadJournal journal(failing);
    const struct {
        std::function<void()> call;
        JournalErrorCode code;
        const char* detail;
    } cases[] = {
        {[&] {
             journal.DueList(12, {2026, 1, 1}, 30);
         },
         JournalErrorCode::Unreachable, "server down"},
        {[&] { journal.SetOwner("0bad", "x"); }, JournalErrorCode::NotFound, "0bad"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no failure: " << c.detail;
        } catch (const JournalError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_NE(std::string(error.what()).find(c.detail), std::string::npos) << error.what();
        }
        EXPECT_TRUE(journal.Find({}).empty());
        EXPECT_FALSE(journal.Waiting());
    }
}

// A program's journal: opened, used and closed on the journal's own thread only; an open that
// fails is thrown where the journal is made.
TEST(OffThreadJournal, AProgramsJournalIsOpenedUsedAndClosedOnItsThreadOnly) {
    struct Threads {
        std::mutex mutex;
        std::multiset<std::thread::id> seen;
        void Note() {
            const std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }
    } threads;
    // The test's journal, noting where it is made, asked and closed.
    class Noting final : public testing::ForwardingJournal {
    public:
        Noting(std::unique_ptr<Journal> journal, Threads& threads)
            : ForwardingJournal(*journal), journal_(std::move(journal)), threads_(threads) {
            threads_.Note();
        }
        ~Noting() override { threads_.Note(); }
        std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
            threads_.Note();
            return ForwardingJournal::Find(filter);
        }

    private:
        std::unique_ptr<Journal> journal_;
        Threads& threads_;
    };
    testing::TempFolder folder;
    {
        OffThreadJournal journal([&]() -> std::unique_ptr<Journal> {
            return std::make_unique<Noting>(testing::OpenTestJournal(folder.path()), threads);
        });
        EXPECT_TRUE(journal.Find({}).empty());
    }
    ASSERT_EQ(threads.seen.size(), 3u);  // made, asked, closed
    EXPECT_EQ(threads.seen.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(threads.seen.count(*threads.seen.begin()), 3u) << "on one thread";

    try {
        OffThreadJournal unreachable([]() -> std::unique_ptr<Journal> {
            throw JournalError(JournalErrorCode::Unreachable, "server down");
        });
        ADD_FAILURE() << "made without its journal";
    } catch (const JournalError& error) {
        EXPECT_EQ(error.code(), JournalErrorCode::Unreachable);
    }
}

}  // namespace
}  // namespace tesmar
