// The store's behaviour, the same for both databases: this file is built once against SQLite
// and once against a PostgreSQL server of its own (JOURNAL_ON_POSTGRES).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "tesmar/journal/journal.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/journal/sql_connection.h"
#include "tesmar/journal/sql_journal.h"
#include "tests/tesmar/journal/journal_test_entries.h"
#ifdef JOURNAL_ON_POSTGRES
#include "tests/support/file_bytes.h"
#include "tests/support/postgres_server.h"
#endif

namespace tesmar {
namespace {

using testing::TestEntry;

#ifdef JOURNAL_ON_POSTGRES
// Set before the first test and deleted after the last, so it may be used inside fixtures and
// tests but not during static initialization.
testing::PostgresServer* server = nullptr;

// Starting a server is slow, so one serves the whole program, and each test takes a database of
// its own on it.
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { server = new testing::PostgresServer(); }
    void TearDown() override { delete server; }
};
// Registered during static initialization, before the tests run. GoogleTest owns the environment
// from then on and deletes it, so nothing here may delete it.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);
#endif

// Gives each test an empty journal of its own, opened through OpenJournal as a program would open
// it. The tests work through journal_, and turn to Database() only to write or read what that
// interface does not let them.
class JournalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef JOURNAL_ON_POSTGRES
        database_ = server->CreateDatabase();
        location_ = {JournalLocation::Kind::PostgreSQL, server->Connection(database_)};
#else
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders. The folder is removed first in case an earlier process with the same id
        // left one behind.
        folder_ = std::filesystem::temp_directory_path() /
                  ("journal-store-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        location_ = {JournalLocation::Kind::SQLite, (folder_ / "journal.sqlite").string()};
#endif
        // Nothing exists at the location yet, so this call also creates the tables. Raw SQL
        // through Database() relies on that having happened.
        journal_ = OpenJournal(location_);
    }
    void TearDown() override {
        // The journal is closed before its folder goes, so that no open connection holds the file
        // being removed.
        journal_.reset();
        // Against PostgreSQL folder_ is never set and stays empty, so there is nothing to remove
        // from disk.
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }

    // The database itself, for what the journal's interface does not offer.
    std::unique_ptr<SqlConnection> Database() const {
        // Each call opens a new connection beside the one journal_ holds. The caller owns it, and
        // it closes with the returned pointer.
        return location_.kind == JournalLocation::Kind::PostgreSQL
                   ? OpenPostgresConnection(location_.target, location_.target)
                   : OpenSqliteConnection(location_.target);
    }

    // Adds an entry that must be new and returns its id. The id is computed from the record alone,
    // so two entries with the same record share one id, and the second Add returns false and fails
    // the check here.
    std::string Added(const NewJournalEntry& entry) {
        EXPECT_TRUE(journal_->Add(entry));
        return JournalEntryId(entry.record);
    }

    // Collects the serial numbers Find returns. A set drops order and repeats, so tests that care
    // about either must look at the Find result itself.
    std::set<int> Serials(const JournalFilter& filter) const {
        std::set<int> serials;
        for (const JournalEntry& entry : journal_->Find(filter)) {
            serials.insert(entry.serialNumber);
        }
        return serials;
    }

    std::filesystem::path folder_;
    std::string database_;  // PostgreSQL's
    JournalLocation location_;
    std::unique_ptr<Journal> journal_;
};

TEST_F(JournalStoreTest, KeepsRecordAndProtocolByteForByteAndAddsOnce) {
    NewJournalEntry entry = TestEntry(1234, {2026, 3, 4, 10, 20, 30}, Verdict::Failed);
    entry.kind = VerificationKind::Periodic;
    const std::string id = Added(entry);
    // The same entry again is no error: Add answers false and keeps the first one. A delivery can
    // thus be repeated without making a second entry.
    EXPECT_FALSE(journal_->Add(entry));

    const std::optional<JournalEntry> kept = journal_->Get(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, id);
    EXPECT_EQ(kept->record, entry.record);
    EXPECT_EQ(kept->protocol, entry.protocol);
    EXPECT_EQ(kept->protocolName, entry.protocolName);
    EXPECT_EQ(kept->serialNumber, 1234);
    EXPECT_EQ(kept->kind, VerificationKind::Periodic);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(kept->verifiedAt, (LocalTime{2026, 3, 4, 10, 20, 30}));
    EXPECT_EQ(kept->verdict, Verdict::Failed);
    EXPECT_EQ(kept->bench, "bench-1");
    EXPECT_EQ(kept->loggedInAs, "metrologist");
    EXPECT_EQ(kept->registry, RegistryStatus{});

    const std::vector<JournalEntry> listed = journal_->Find({});
    ASSERT_EQ(listed.size(), 1u);
    // Find leaves the record out of what it lists; a caller that needs its bytes must call Get
    // with the id.
    EXPECT_TRUE(listed[0].record.empty());
    EXPECT_EQ(listed[0].id, id);
    // Get answers an unknown id with an empty optional, whereas the setters throw NotFound for
    // one.
    EXPECT_FALSE(journal_->Get(std::string(64, '0')));
}

TEST_F(JournalStoreTest, SelectsByEveryFilter) {
    NewJournalEntry periodic = TestEntry(2, {2026, 2, 1, 9, 0, 0}, Verdict::Failed);
    periodic.kind = VerificationKind::Periodic;
    periodic.bench = "bench-2";
    // Entries 1 and 3 sit at the very edges of 1 February: one second before it begins, and at the
    // midnight that ends it. A filter off by a second or a day would take one of them in.
    Added(TestEntry(1, {2026, 1, 31, 23, 59, 59}));
    Added(periodic);
    const std::string third = Added(TestEntry(3, {2026, 2, 2, 0, 0, 0}, Verdict::NoResult));
    journal_->MarkInUploadFile({third}, "upload.xml", "2026-02-03");

    struct Case {
        const char* name;
        JournalFilter filter;
        std::set<int> serials;
    };
    // The day filters ignore the time of day. "From" 1 February 12:00 still finds entry 2,
    // verified at 9:00, and "to" 31 January 00:00 still finds entry 1, verified at 23:59:59. A
    // typed serial number loses its spaces and leading zeros, so " 00002 " finds 2. Filters given
    // together must all hold: the only failed entry is from bench-2, so Failed with bench-1 finds
    // nothing.
    const Case cases[] = {
        {"everything", {}, {1, 2, 3}},
        {"serial", {.serialNumber = "2"}, {2}},
        {"serial with zeros", {.serialNumber = " 00002 "}, {2}},
        {"serial unknown", {.serialNumber = "4"}, {}},
        {"from a day", {.from = LocalTime{2026, 2, 1, 12, 0, 0}}, {2, 3}},
        {"up to a day", {.to = LocalTime{2026, 1, 31, 0, 0, 0}}, {1}},
        {"one day", {.from = LocalTime{2026, 2, 1}, .to = LocalTime{2026, 2, 1}}, {2}},
        {"verdict", {.verdict = Verdict::Passed}, {1}},
        {"kind", {.kind = VerificationKind::Periodic}, {2}},
        {"bench", {.bench = "bench-2"}, {2}},
        {"not sent", {.registryState = RegistryState::NotSent}, {1, 2}},
        {"in upload", {.registryState = RegistryState::InUploadFile}, {3}},
        {"two at once", {.verdict = Verdict::Failed, .bench = "bench-1"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Serials(c.filter), c.serials) << c.name;
    }
    // Listed in time order.
    const std::vector<JournalEntry> all = journal_->Find({});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].serialNumber, 1);
    EXPECT_EQ(all[2].serialNumber, 3);
}

TEST_F(JournalStoreTest, TypedSqlFindsNothingAndChangesNothing) {
    const std::string id = Added(TestEntry(1, {2026, 1, 1}));
    Added(TestEntry(2, {2026, 1, 2}));
    // Pasted into a statement between quotes, this would make the condition true for every row.
    // Bound as a value it is just a serial number that no entry has.
    const std::string attack = "1' OR '1'='1";
    EXPECT_EQ(Serials({.serialNumber = attack}), std::set<int>{});
    EXPECT_EQ(Serials({.bench = attack}), std::set<int>{});
    EXPECT_EQ(Serials({.bench = "x'; DELETE FROM entries; --"}), std::set<int>{});

    journal_->SetOwner(id, "O'Brien'); DROP TABLE entries; --");
    EXPECT_EQ(journal_->Get(id)->owner, "O'Brien'); DROP TABLE entries; --");
    // An id is matched as a value as well. No entry has this one, so the call throws instead of
    // changing every owner.
    EXPECT_THROW(journal_->SetOwner(attack, "x"), JournalError);
    const std::vector<JournalEntry> all = journal_->Find({});
    ASSERT_EQ(all.size(), 2u);
    // The list is in time order, so index 1 is the entry of 2 January. Its owner is still unset,
    // which shows that SetOwner changed one row only.
    EXPECT_FALSE(all[1].owner);
}

TEST_F(JournalStoreTest, DetailsAreSetClearedAndRefusedForUnknownEntries) {
    const std::string id = Added(TestEntry(5, {2026, 5, 5}));
    // Cyrillic letters and typographic quotes must come back unchanged from either database.
    journal_->SetMetrologist(id, "Иванов И. И.");
    journal_->SetOwner(id, "ООО «Сети»");
    journal_->SetSticker(id, "А-123");
    JournalEntry entry = *journal_->Get(id);
    EXPECT_EQ(entry.metrologist, "Иванов И. И.");
    EXPECT_EQ(entry.owner, "ООО «Сети»");
    EXPECT_EQ(entry.sticker, "А-123");
    // Clearing brings the field back to unset, which is not the same as an empty text.
    journal_->SetSticker(id, std::nullopt);
    EXPECT_FALSE(journal_->Get(id)->sticker);
    try {
        journal_->SetMetrologist("unknown", "x");
        FAIL() << "an unknown entry was changed";
    } catch (const JournalError& error) {
        EXPECT_EQ(error.code(), JournalErrorCode::NotFound);
    }
}

TEST_F(JournalStoreTest, RegistryStateGoesThroughUploadToSentAndBack) {
    const std::string a = Added(TestEntry(1, {2026, 1, 1}));
    const std::string b = Added(TestEntry(2, {2026, 1, 2}));

    // All or nothing: one unknown id leaves the known one untouched.
    EXPECT_THROW(journal_->MarkInUploadFile({a, "unknown"}, "upload.xml", "2026-01-03"),
                 JournalError);
    EXPECT_EQ(journal_->Get(a)->registry.state, RegistryState::NotSent);
    // Never in an upload file, so never sent.
    EXPECT_THROW(journal_->ConfirmSent({b}), JournalError);

    journal_->MarkInUploadFile({a, b}, "upload-1.xml", "2026-01-03");
    EXPECT_EQ(journal_->Get(a)->registry,
              (RegistryStatus{RegistryState::InUploadFile, "upload-1.xml", "2026-01-03"}));
    // Confirming changes the state alone; the file name and date stay, so the entry still tells
    // which upload carried it.
    journal_->ConfirmSent({a});
    EXPECT_EQ(journal_->Get(a)->registry,
              (RegistryStatus{RegistryState::ConfirmedSent, "upload-1.xml", "2026-01-03"}));
    // Going back clears the file name and date along with the state: the status equals a default
    // one again.
    journal_->ReturnToNotSent({b});
    EXPECT_EQ(journal_->Get(b)->registry, RegistryStatus{});
}

// Rows written by hand (the benches' role may insert) can hold anything: every listing skips a row
// it cannot read and names it, instead of failing on it.
TEST_F(JournalStoreTest, ARowThatCannotBeReadIsNamedAndSkipped) {
    Added(TestEntry(1, {2025, 1, 10}));
    Added(TestEntry(2, {2025, 1, 11}));
    // Each row has one value that cannot be read, and the last column is what the message must
    // contain: the column's name, mostly with the value found. "2025-13-05" has the right form but
    // no such month, and 99999999999 is all digits but exceeds the 2147483647 a 32-bit int can
    // hold.
    const struct {
        const char* id;
        const char* serial;
        std::int64_t kind;
        const char* at;
        std::int64_t verdict;
        std::int64_t state;
        const char* problem;
    } bad[] = {
        {"bad-serial", "abc", 0, "2025-01-05 10:00:00", 0, 0, "serial_number: \"abc\""},
        {"bad-kind", "5", 7, "2025-01-05 10:00:00", 0, 0, "kind: \"7\""},
        {"bad-moment", "6", 0, "yesterday", 0, 0, "verified_at: \"yesterday\""},
        {"bad-month", "6", 0, "2025-13-05 10:00:00", 0, 0, "verified_at: \"2025-13-05"},
        {"bad-verdict", "7", 0, "2025-01-05 10:00:00", -1, 0, "verdict: \"-1\""},
        {"bad-state", "8", 0, "2025-01-05 10:00:00", 0, 9, "registry_state: \"9\""},
        {"big-serial", "99999999999", 0, "2025-01-05 10:00:00", 0, 0, "serial_number"},
    };
    const std::unique_ptr<SqlConnection> db = Database();
    for (const auto& row : bad) {
        // The rows go in by SQL because Add takes typed values and could not produce them.
        // Parameter $7 fills both record and protocol, whose content does not matter here.
        db->Run(
            "INSERT INTO entries (id, protocol_name, serial_number, kind, verified_at, "
            "verdict, bench, logged_in_as, registry_state, record, protocol) VALUES ($1, "
            "'p.htm', $2, $3, $4, $5, 'by hand', 'x', $6, $7, $7)",
            {std::string_view(row.id), std::string_view(row.serial), row.kind,
             std::string_view(row.at), row.verdict, row.state, SqlBytes{row.id}});
    }
    // The due list reads each recorder's latest verification: here the unreadable one.
    db->Run(
        "INSERT INTO latest_verifications (serial_number, entry_id, verified_at) "
        "VALUES ('abc', 'bad-serial', '2025-01-05 10:00:00')",
        {});

    EXPECT_EQ(Serials({}), (std::set<int>{1, 2}));
    EXPECT_EQ(Serials({.verdict = Verdict::Passed}), (std::set<int>{1, 2}));
    // Twelve months after 10 and 11 January 2025 are 10 and 11 January 2026, both within 30 days
    // of 1 January. The row for "abc" is met on the way and must not end the listing.
    EXPECT_EQ(journal_->DueList(12, {2026, 1, 1}, 30).size(), 2u);
    const std::vector<std::string> skipped = journal_->SkippedRows();
    // Three listings have run by now, yet the count is one line per bad row, so a row is not named
    // again each time a listing meets it.
    ASSERT_EQ(skipped.size(), std::size(bad)) << ::testing::PrintToString(skipped);
    for (const auto& row : bad) {
        // The id and the problem must stand in the same line; finding them in two different lines
        // would not show that the right row was blamed.
        const bool named = std::ranges::any_of(skipped, [&](const std::string& line) {
            return line.starts_with("entry " + std::string(row.id) + ": ") &&
                   line.find(row.problem) != std::string::npos;
        });
        EXPECT_TRUE(named) << row.id << " in " << ::testing::PrintToString(skipped);
        // A listing may skip a bad row, but Get was asked for this very one, so it throws. An
        // empty result would wrongly say that the entry does not exist.
        try {
            journal_->Get(row.id);
            ADD_FAILURE() << row.id << " was read";
        } catch (const JournalError& error) {
            EXPECT_EQ(error.code(), JournalErrorCode::Unreadable);
            EXPECT_NE(std::string(error.what()).find(row.problem), std::string::npos)
                << error.what();
        }
    }
}

// The simulator's readings are made up: such a run is no verification of a recorder.
TEST_F(JournalStoreTest, ASimulatorRunNeverEntersTheJournal) {
    NewJournalEntry simulated = TestEntry(9, {2026, 1, 1});
    simulated.simulated = true;
    try {
        journal_->Add(simulated);
        ADD_FAILURE() << "a simulator run was added";
    } catch (const JournalError& error) {
        // The refusal is an exception and not the false that Add returns for a repeat, so a caller
        // cannot take it for an entry already kept.
        EXPECT_EQ(error.code(), JournalErrorCode::Malformed);
    }
    EXPECT_TRUE(journal_->Find({}).empty());
}

// Each upload file is recorded with exactly the entries it carries, all parts of a run in one
// transaction, before any file is published; confirming or withdrawing an upload acts on its own
// entries and on no other.
TEST_F(JournalStoreTest, UploadsAreRecordedWholeAndActOnExactlyTheirEntries) {
    const std::string a = Added(TestEntry(1, {2026, 1, 1}));
    const std::string b = Added(TestEntry(2, {2026, 1, 2}));
    const std::string c = Added(TestEntry(3, {2026, 1, 3}));
    const std::string d = Added(TestEntry(4, {2026, 1, 4}));
    // The returned ids follow the order of the parts: run[0] belongs to up-1.xml with a and b,
    // run[1] to up-2.xml with c. The last argument, false, refuses entries that were already
    // confirmed.
    const std::vector<std::string> run = journal_->RecordUploads(
        {{"/srv/bench-1/up-1.xml", "hash-1", {a, b}}, {"/srv/bench-1/up-2.xml", "hash-2", {c}}},
        "2026-03-01", "bench-1", false);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_NE(run[0], run[1]);
    EXPECT_EQ(run[0].size(), 16u);
    // The entry's status keeps only the file name, "up-1.xml", while the upload itself keeps the
    // full path, as the comparison below shows.
    EXPECT_EQ(journal_->Get(a)->registry,
              (RegistryStatus{RegistryState::InUploadFile, "up-1.xml", "2026-03-01", run[0]}));
    EXPECT_EQ(journal_->Get(c)->registry.uploadId, run[1]);
    const std::vector<Upload> byHash = journal_->Uploads("hash-1");
    ASSERT_EQ(byHash.size(), 1u);
    EXPECT_EQ(byHash[0], (Upload{run[0],
                                 "/srv/bench-1/up-1.xml",
                                 "hash-1",
                                 "2026-03-01",
                                 "bench-1",
                                 UploadState::Recorded,
                                 {a, b}}));
    EXPECT_EQ(journal_->Uploads(std::nullopt, UploadState::Recorded).size(), 2u);

    // An entry in an upload waiting to be confirmed goes into no other (another run took it):
    // nothing of the run is recorded, not even its other parts.
    for (const std::vector<NewUpload>& again :
         {std::vector<NewUpload>{{"/srv/x.xml", "hash-3", {d}}, {"/srv/y.xml", "hash-4", {a}}},
          std::vector<NewUpload>{{"/srv/x.xml", "hash-3", {d, "unknown"}}}}) {
        EXPECT_THROW(journal_->RecordUploads(again, "2026-03-02", "bench-2", false), JournalError);
        EXPECT_EQ(journal_->Get(d)->registry, RegistryStatus{});
        EXPECT_EQ(journal_->Uploads().size(), 2u);
    }

    journal_->MarkUploadWritten(run[0]);
    EXPECT_EQ(journal_->Uploads("hash-1")[0].state, UploadState::Written);
    // Confirming acts through the upload's id, so both a and b change, while c, in the other part
    // of the same run, keeps waiting.
    journal_->ConfirmUpload(run[0]);
    journal_->ConfirmUpload(run[0]);  // again: nothing changes
    EXPECT_EQ(journal_->Get(b)->registry,
              (RegistryStatus{RegistryState::ConfirmedSent, "up-1.xml", "2026-03-01", run[0]}));
    EXPECT_EQ(journal_->Get(c)->registry.state, RegistryState::InUploadFile);

    journal_->WithdrawUpload(run[1]);
    EXPECT_EQ(journal_->Get(c)->registry, RegistryStatus{});
    // Withdrawing frees the entries but keeps the upload's row, marked as withdrawn, so a file
    // with that hash can still be looked up.
    EXPECT_EQ(journal_->Uploads("hash-2")[0].state, UploadState::Withdrawn);
    // Its file must not be taken as published, nor confirmed, once withdrawn.
    EXPECT_THROW(journal_->MarkUploadWritten(run[1]), JournalError);
    EXPECT_THROW(journal_->ConfirmUpload(run[1]), JournalError);

    // Asked to, a run writes a confirmed entry again; withdrawing the upload it was confirmed in
    // then leaves it in the new one.
    const std::vector<std::string> resent = journal_->RecordUploads(
        {{"/srv/bench-2/up.xml", "hash-5", {a, c}}}, "2026-03-04", "bench-2", true);
    // Upload run[0] lists a and b, but a now points to the newer upload. Only b, which still
    // points to run[0], goes back to not sent.
    journal_->WithdrawUpload(run[0]);
    EXPECT_EQ(journal_->Get(a)->registry.uploadId, resent[0]);
    EXPECT_EQ(journal_->Get(b)->registry, RegistryStatus{});
    // This upload was never marked as written, so confirming works straight from the recorded
    // state too.
    journal_->ConfirmUpload(resent[0]);
    EXPECT_EQ(journal_->Get(c)->registry,
              (RegistryStatus{RegistryState::ConfirmedSent, "up.xml", "2026-03-04", resent[0]}));
    EXPECT_EQ(journal_->Get(d)->registry, RegistryStatus{});
    EXPECT_THROW(journal_->ConfirmUpload("0000000000000000"), JournalError);
}

// Two benches select the same waiting entry at once: the run that records second is refused as
// a whole, so the entry is in one upload only.
TEST_F(JournalStoreTest, TwoBenchesCannotPutOneEntryIntoTwoUploads) {
    const std::string a = Added(TestEntry(1, {2026, 1, 1}));
    const std::string b = Added(TestEntry(2, {2026, 1, 2}));
    // A second journal on the same database, opened before the first upload is recorded. It must
    // check the entry's state when it records, not rely on what was there when it opened.
    const std::unique_ptr<Journal> other = OpenJournal(location_);
    journal_->RecordUploads({{"/srv/bench-1/upload.xml", "hash-1", {a}}}, "2026-03-01", "bench-1",
                            false);
    try {
        // The free entry b comes first, so the refusal over a has to undo whatever was already
        // done for b.
        other->RecordUploads({{"/srv/bench-2/upload.xml", "hash-2", {b, a}}}, "2026-03-01",
                             "bench-2", false);
        ADD_FAILURE() << "an entry went into two uploads";
    } catch (const JournalError& error) {
        EXPECT_EQ(error.code(), JournalErrorCode::Refused);
        // The message names the entry by the first 12 characters of its id, enough for an operator
        // to find which one was taken.
        EXPECT_NE(std::string(error.what()).find("entry " + a.substr(0, 12)), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(other->Get(b)->registry, RegistryStatus{});
    EXPECT_EQ(other->Uploads().size(), 1u);
}

TEST_F(JournalStoreTest, RecordAndProtocolNeverChange) {
    const std::string id = Added(TestEntry(1, {2026, 1, 1}));
    const std::unique_ptr<SqlConnection> db = Database();
    // These statements bypass the journal's interface, so it is the database itself that must
    // refuse them. The id belongs with the other two: it is derived from the record and would no
    // longer match it.
    for (const char* sql : {"UPDATE entries SET record = $2 WHERE id = $1",
                            "UPDATE entries SET protocol = $2 WHERE id = $1",
                            "UPDATE entries SET id = $2 WHERE id = $1"}) {
        EXPECT_THROW(db->Run(sql, {std::string_view(id), SqlBytes{"changed"}}), JournalError)
            << sql;
    }
    EXPECT_EQ(journal_->Get(id)->record, TestEntry(1, {2026, 1, 1}).record);
    // Details around them still change.
    journal_->SetOwner(id, "owner");
}

TEST_F(JournalStoreTest, ACorrectionNamesAnExistingEntryAndTakesItsPlaceWhenDue) {
    const std::string original = Added(TestEntry(7, {2025, 6, 10}, Verdict::Failed));
    // Same recorder and same moment as the original, but the record has to differ: the id comes
    // from it, and an equal one would count as already added.
    NewJournalEntry correction = TestEntry(7, {2025, 6, 10}, Verdict::Passed, "corrected");
    correction.replaces = "no such entry";
    EXPECT_THROW(journal_->Add(correction), JournalError);
    correction.replaces = original;
    const std::string corrected = Added(correction);
    EXPECT_EQ(journal_->Get(corrected)->replaces, original);
    // Both entries have the same time, so time alone cannot pick the latest. The correction has to
    // win: it passed and is due on 10 June 2026, while a failed result would leave the list empty.
    const std::vector<DueEntry> due = journal_->DueList(12, {2026, 6, 1}, 30);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].entry.id, corrected);
}

TEST_F(JournalStoreTest, DueListHoldsEachRecordersLatestResultOverdueFirst) {
    const LocalTime today{2026, 6, 15};
    Added(TestEntry(1, {2025, 6, 20}));  // due 2026-06-20
    Added(TestEntry(2, {2025, 5, 1}));   // overdue since 2026-05-01
    Added(TestEntry(3, {2025, 8, 1}));   // due after the window
    Added(TestEntry(4, {2024, 1, 1}));   // re-verified since:
    Added(TestEntry(4, {2026, 1, 1}));   //   due 2027
    Added(TestEntry(5, {2025, 1, 1}));   // its latest result failed:
    Added(TestEntry(5, {2025, 2, 1}, Verdict::Failed));
    Added(TestEntry(6, {2025, 6, 1}));  // passed, then a check that did not happen
    Added(TestEntry(6, {2025, 7, 1}, Verdict::NoResult));
    Added(TestEntry(8, {2025, 5, 31, 17, 0, 0}));  // overdue since 2026-05-31
    // The window ends 30 days after 15 June, on 15 July 2026. By due date that gives 2 (1 May), 8
    // (31 May), 6 (1 June) and 1 (20 June). Recorder 3 is due on 1 August and 4 in 2027, both too
    // late. Recorder 5 drops out because its latest result failed, but the check without a result
    // does not displace the pass of 6.
    const std::vector<DueEntry> due = journal_->DueList(12, today, 30);
    std::vector<int> serials;
    for (const DueEntry& entry : due) {
        serials.push_back(entry.entry.serialNumber);
    }
    EXPECT_EQ(serials, (std::vector<int>{2, 8, 6, 1}));
    EXPECT_EQ(due[0].dueDate, (LocalTime{2026, 5, 1}));
    // Entry 8 was verified at 17:00, yet its due date carries no time: a due date is a whole day.
    EXPECT_EQ(due[1].dueDate, (LocalTime{2026, 5, 31}));

    // A month after May 31 is the end of June.
    const std::vector<DueEntry> monthly = journal_->DueList(1, {2025, 6, 1}, 29);
    ASSERT_EQ(monthly.size(), 2u);
    EXPECT_EQ(monthly[1].entry.serialNumber, 8);
    EXPECT_EQ(monthly[1].dueDate, (LocalTime{2025, 6, 30}));
}

TEST_F(JournalStoreTest, ReopeningKeepsEntriesAndANewerSchemaIsRefused) {
    const std::string id = Added(TestEntry(1, {2026, 1, 1}));
    // Closed first, so that what is read afterwards comes from the database and not from the
    // object that wrote it.
    journal_.reset();
    journal_ = OpenJournal(location_);
    EXPECT_TRUE(journal_->Get(id));
    EXPECT_EQ(Database()->Run("SELECT version FROM journal_schema", {}).at(0).at(0),
              std::to_string(kJournalSchemaVersion));

    // One version higher than this program knows. It must refuse to open such a journal, since it
    // cannot tell what the newer tables mean.
    Database()->Run("UPDATE journal_schema SET version = $1",
                    {static_cast<std::int64_t>(kJournalSchemaVersion + 1)});
    try {
        OpenJournal(location_);
        FAIL() << "a newer journal was opened";
    } catch (const JournalError& error) {
        EXPECT_EQ(error.code(), JournalErrorCode::NewerSchema);
    }
}

// A run of a bench with several recorders: its entries share the run's id, each with its
// position, in every way the journal gives entries back; a recorder verified alone has none.
TEST_F(JournalStoreTest, TheEntriesOfOneBenchRunShareItsIdWithTheirPositions) {
    const std::string run = NewBenchRunId();
    EXPECT_EQ(run.size(), 16u);
    EXPECT_NE(run, NewBenchRunId());
    std::map<std::string, std::optional<BenchRunPlace>> expected;
    // Positions count from 1 up to and including kMostBenchPositions, which gives serial numbers
    // from 101 on, all verified at the same moment.
    for (int position = 1; position <= kMostBenchPositions; ++position) {
        NewJournalEntry entry = TestEntry(100 + position, {2025, 3, 1, 10, 0, 0});
        entry.run = BenchRunPlace{run, position};
        expected[Added(entry)] = entry.run;
    }
    NewJournalEntry alone = TestEntry(7, {2025, 3, 1, 10, 0, 0});
    expected[Added(alone)] = std::nullopt;
    // A later run of one of the same recorders: its own id.
    NewJournalEntry again = TestEntry(101, {2025, 9, 1, 10, 0, 0});
    // Position 3, where the same recorder had position 1 before: a place belongs to the entry, not
    // to the recorder.
    again.run = BenchRunPlace{"another-run", 3};
    expected[Added(again)] = again.run;

    const std::vector<JournalEntry> listed = journal_->Find({});
    ASSERT_EQ(listed.size(), expected.size());
    for (const JournalEntry& entry : listed) {
        EXPECT_EQ(entry.run, expected.at(entry.id)) << entry.serialNumber;
        EXPECT_EQ(journal_->Get(entry.id)->run, expected.at(entry.id)) << entry.serialNumber;
    }
    // Verified on 1 March 2025, the entries are due on 1 March 2026, the very day asked about.
    // Recorder 101 was verified again on 1 September 2025 and is due half a year later, so one
    // drops out and recorder 7 makes up the number.
    const std::vector<DueEntry> due = journal_->DueList(12, {2026, 3, 1}, 30);
    // 101 comes due later (verified again); the other seven and 7 now.
    ASSERT_EQ(due.size(), static_cast<std::size_t>(kMostBenchPositions));
    for (const DueEntry& entry : due) {
        EXPECT_EQ(entry.entry.run, expected.at(entry.entry.id)) << entry.entry.serialNumber;
    }
    journal_.reset();
    journal_ = OpenJournal(location_);
    // Serial number 105 was stored with position 5, so after reopening both the run's id and the
    // place must be read back from the database.
    EXPECT_EQ(journal_->Find({.serialNumber = "105"}).at(0).run, (BenchRunPlace{run, 5}));
}

TEST_F(JournalStoreTest, ARunPlaceThatCannotBeStoredIsRefusedAndNothingIsAdded) {
    // A null runId stands for an id one character longer than the limit, built in the loop below.
    // The other rows have an empty id, or a position just outside the range from 1 to
    // kMostBenchPositions.
    const struct {
        const char* runId;
        int position;
    } refused[] = {
        {"", 1}, {"r", 0}, {"r", -1}, {"r", kMostBenchPositions + 1}, {nullptr, 2},
    };
    int serial = 0;
    for (const auto& place : refused) {
        NewJournalEntry entry = TestEntry(++serial, {2025, 3, 1});
        entry.run =
            BenchRunPlace{place.runId == nullptr ? std::string(kMostRunIdCharacters + 1, 'r')
                                                 : std::string(place.runId),
                          place.position};
        try {
            journal_->Add(entry);
            ADD_FAILURE() << "added: \"" << entry.run->runId << "\" " << place.position;
        } catch (const JournalError& error) {
            EXPECT_EQ(error.code(), JournalErrorCode::Malformed) << error.what();
        }
    }
    EXPECT_TRUE(journal_->Find({}).empty());

    // Written by hand: a position without a run, a run without a position, a position of none.
    Added(TestEntry(50, {2025, 1, 1}));
    const std::unique_ptr<SqlConnection> db = Database();
    // The tables accept these rows, so the check has to happen on reading as well. A run's id and
    // a position only make sense together: when one is missing, the message names the missing
    // column.
    const struct {
        const char* id;
        std::optional<std::string_view> run;
        std::optional<std::int64_t> position;
        const char* problem;
    } bad[] = {
        {"no-run", std::nullopt, 2, "run_id"},
        {"no-position", "r", std::nullopt, "run_position"},
        {"position-0", "r", 0, "run_position: \"0\""},
        {"position-9", "r", 9, "run_position: \"9\""},
    };
    for (const auto& row : bad) {
        // A default SqlValue is bound as NULL, which is how half of a run's place can be left out.
        db->Run(
            "INSERT INTO entries (id, protocol_name, serial_number, kind, verified_at, verdict, "
            "bench, logged_in_as, run_id, run_position, record, protocol) VALUES ($1, 'p.htm', "
            "'51', 0, '2025-01-05 10:00:00', 0, 'by hand', 'x', $2, $3, $4, $4)",
            {std::string_view(row.id), row.run ? SqlValue(*row.run) : SqlValue(),
             row.position ? SqlValue(*row.position) : SqlValue(), SqlBytes{row.id}});
    }
    // The good entry is still listed although four unreadable rows sit in the same table.
    EXPECT_EQ(Serials({}), (std::set<int>{50}));
    const std::vector<std::string> skipped = journal_->SkippedRows();
    ASSERT_EQ(skipped.size(), std::size(bad)) << ::testing::PrintToString(skipped);
    for (const auto& row : bad) {
        EXPECT_TRUE(std::ranges::any_of(skipped,
                                        [&](const std::string& line) {
                                            return line.starts_with("entry " + std::string(row.id) +
                                                                    ": ") &&
                                                   line.find(row.problem) != std::string::npos;
                                        }))
            << row.id << " in " << ::testing::PrintToString(skipped);
    }
}

// A journal the previous version made, with its entries: opened, it takes runs, and what it held
// is there as it was, with no run.
TEST_F(JournalStoreTest, AJournalOfThePreviousVersionTakesRunsAndItsEntriesHaveNone) {
    const std::string old = Added(TestEntry(1, {2025, 1, 1}));
    const std::string failed = Added(TestEntry(2, {2025, 1, 2}, Verdict::Failed));
    journal_->SetOwner(old, "ООО \"Сети\"");
    // The journal is closed before its tables are altered, so that no connection still works with
    // the new layout.
    journal_.reset();
    {
        // Back to the previous version's tables, as that program left them.
        const std::unique_ptr<SqlConnection> db = Database();
        // The indexes go before the columns, as SQLite refuses to drop a column that an index
        // still uses. IF EXISTS is there because entries_listed is not required to exist on
        // PostgreSQL.
        for (const char* sql : {"DROP INDEX IF EXISTS entries_listed", "DROP INDEX entries_by_run",
                                "ALTER TABLE entries DROP COLUMN run_id",
                                "ALTER TABLE entries DROP COLUMN run_position",
                                "UPDATE journal_schema SET version = 2"}) {
            db->Run(sql, {});
        }
#ifndef JOURNAL_ON_POSTGRES
        // Its index of the listed columns, which the new columns join.
        db->Run(
            "CREATE INDEX entries_listed ON entries (id, protocol_name, serial_number, kind, "
            "verified_at, verdict, bench, logged_in_as, replaces, metrologist, owner, sticker, "
            "registry_state, upload_file, upload_date, upload_id)",
            {});
#endif
    }
    // Opening is what brings the tables up to date; no separate step does it. The connection used
    // above is already closed, as its block has ended.
    journal_ = OpenJournal(location_);
    EXPECT_EQ(Database()->Run("SELECT version FROM journal_schema", {}).at(0).at(0), "3");
#ifndef JOURNAL_ON_POSTGRES
    // SQLite keeps the text of each CREATE INDEX in sqlite_master. Finding run_position there
    // shows that the index was made anew with the new columns and not left in its old form.
    const std::vector<SqlRow> listedIndex =
        Database()->Run("SELECT sql FROM sqlite_master WHERE name = 'entries_listed'", {});
    ASSERT_EQ(listedIndex.size(), 1u);
    EXPECT_NE(listedIndex[0].at(0).value_or("").find("run_position"), std::string::npos);
#endif
    NewJournalEntry placed = TestEntry(3, {2025, 1, 3});
    placed.run = BenchRunPlace{"run-1", 2};
    const std::string added = Added(placed);
    const std::vector<JournalEntry> listed = journal_->Find({});
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].id, old);
    EXPECT_EQ(listed[0].owner, "ООО \"Сети\"");
    EXPECT_EQ(listed[1].id, failed);
    EXPECT_FALSE(listed[0].run);
    EXPECT_FALSE(listed[1].run);
    EXPECT_EQ(listed[2].run, placed.run);
    EXPECT_EQ(journal_->Get(old)->record, TestEntry(1, {2025, 1, 1}).record);
    // Entry 1 is due on 1 January 2026 and the new entry 3 on 3 January. Entry 2 failed, so it is
    // not in the list.
    EXPECT_EQ(journal_->DueList(12, {2026, 1, 1}, 30).size(), 2u);
    // Upgraded rows have neither a run's id nor a position. That must read as "no run", not as the
    // unreadable half of a place.
    EXPECT_TRUE(journal_->SkippedRows().empty());
}

#ifdef JOURNAL_ON_POSTGRES
// The lab's bench role from the docs: a bench adds, reads and moves the registry state, and
// cannot delete or rewrite what the journal holds.
TEST_F(JournalStoreTest, TheBenchRoleAddsAndReadsButCannotDelete) {
    // Reads the role definitions from the file named at build time, so the test runs the same SQL
    // a lab would. An empty result stops the test, as nothing after it would mean anything without
    // the roles.
    const std::string roles = testing::ReadBytes(JOURNAL_ROLES_SQL);
    ASSERT_FALSE(roles.empty()) << JOURNAL_ROLES_SQL;
    // Run only now, because SetUp has already made the tables these grants refer to, and in this
    // test's own database.
    server->Sql(roles, database_);
    // Roles belong to the whole PostgreSQL server and not to one database, so bench1 may already
    // exist; a plain CREATE ROLE would then fail.
    server->Sql(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'bench1') "
        "THEN CREATE ROLE bench1 LOGIN IN ROLE journal_bench; END IF; END $$");
    const std::string earlier = Added(TestEntry(1, {2026, 1, 1}));

    const JournalLocation bench{JournalLocation::Kind::PostgreSQL,
                                server->Connection(database_, "bench1")};
    // The tables are already there and up to date. Opening must therefore succeed for a role that
    // may not change journal_schema, as the list of refused statements below shows.
    const std::unique_ptr<Journal> journal = OpenJournal(bench);
    const NewJournalEntry entry = TestEntry(2, {2026, 1, 2});
    EXPECT_TRUE(journal->Add(entry));
    const std::string id = JournalEntryId(entry.record);
    journal->SetSticker(id, "12345");
    // The entry named earlier was added by the owner's connection: a bench may move the registry
    // state of entries it did not add itself.
    journal->MarkInUploadFile({id, earlier}, "upload.xml", "2026-01-03");
    journal->ConfirmSent({id});
    journal->ReturnToNotSent({id, earlier});
    // Its uploads: recorded, published, confirmed or withdrawn.
    const std::vector<std::string> uploads =
        journal->RecordUploads({{"/srv/bench1/upload-1.xml", "hash-1", {id}},
                                {"/srv/bench1/upload-2.xml", "hash-2", {earlier}}},
                               "2026-01-04", "bench1", false);
    journal->MarkUploadWritten(uploads[0]);
    journal->ConfirmUpload(uploads[0]);
    journal->WithdrawUpload(uploads[1]);
    EXPECT_EQ(journal->Get(id)->registry.state, RegistryState::ConfirmedSent);
    EXPECT_EQ(journal->Get(earlier)->registry.state, RegistryState::NotSent);
    EXPECT_EQ(journal->Uploads().size(), 2u);
    EXPECT_EQ(journal->Find({}).size(), 2u);
    EXPECT_EQ(journal->DueList(12, {2027, 1, 1}, 30).size(), 2u);

    const std::unique_ptr<SqlConnection> db = OpenPostgresConnection(bench.target, bench.target);
    // Each statement goes past the journal's interface, so only the rights granted in the database
    // stand in its way. The UPDATE statements aim at columns a bench has no business changing,
    // although it may change others in some of the same tables.
    for (const char* sql : {"DELETE FROM entries", "DELETE FROM latest_verifications",
                            "UPDATE entries SET bench = 'elsewhere'", "DROP TABLE entries",
                            "UPDATE journal_schema SET version = 0", "DELETE FROM uploads",
                            "DELETE FROM upload_entries", "UPDATE uploads SET sha256 = 'x'",
                            "UPDATE upload_entries SET entry_id = 'x'"}) {
        try {
            db->Run(sql, {});
            ADD_FAILURE() << "the bench role may: " << sql;
        } catch (const JournalError& error) {
            EXPECT_EQ(error.code(), JournalErrorCode::Refused) << sql;
            const std::string what = error.what();
            // PostgreSQL words the refusal in two ways: dropping a table calls for its owner,
            // while the other statements lack a granted right.
            EXPECT_TRUE(what.find("permission denied") != std::string::npos ||
                        what.find("must be owner") != std::string::npos)
                << what;
        }
    }
    // Counted through the owner's journal, both entries are still there after all the attempts.
    EXPECT_EQ(journal_->Find({}).size(), 2u);
}

// A journal that refuses an entry (a role without INSERT, say): the entry stays in the bench's
// queue with the server's reason, the operator hears of it at Finish and at every start, and it
// goes once the role may add it.
TEST_F(JournalStoreTest, AnEntryTheServerRefusesStaysQueuedAndIsTold) {
    server->Sql(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'reader') "
        "THEN CREATE ROLE reader LOGIN; END IF; END $$");
    // The role may read everything but insert nothing. It can therefore open the journal, and the
    // refusal comes only when the entry is added. Rights on tables belong to one database, hence
    // the second argument.
    server->Sql(
        "GRANT USAGE ON SCHEMA public TO reader; "
        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader",
        database_);
    const JournalLocation reader{JournalLocation::Kind::PostgreSQL,
                                 server->Connection(database_, "reader"), false};
    const std::filesystem::path queueFolder =
        std::filesystem::temp_directory_path() / ("journal-refused-" + std::to_string(::getpid()));
    std::filesystem::remove_all(queueFolder);
    JournalQueue queue(queueFolder);
    const NewJournalEntry entry = TestEntry(3, {2026, 2, 3, 11, 30, 0});

    // Deliver does not throw on a refusal. It leaves the entry in the queue and returns the text
    // for the operator.
    const std::string atFinish =
        JournalDelivery(reader, queue, RunKind::Recorder, {"bench-9", "x"}).Deliver(entry);
    // Two separate deliveries share one queue folder, as two runs of the program would. The second
    // is given no entry and must find the waiting one there, try it again and report the same
    // reason.
    for (const std::string& told :
         {atFinish, JournalDelivery(reader, queue, RunKind::Recorder).DeliverWaiting()}) {
        EXPECT_NE(told.find("Журнал поверок не принял поверки"), std::string::npos) << told;
        EXPECT_NE(told.find("зав.№00003 от 03.02.2026 11:30: Журнал поверок отклонил изменение"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("permission denied"), std::string::npos) << told;
    }
    ASSERT_EQ(queue.List().size(), 1u);
    // The queue stores which journal the entry is meant for as its identity, the form of the
    // location without a password.
    EXPECT_EQ(queue.List()[0].journal, JournalIdentity(reader));
    EXPECT_NE(queue.List()[0].refusal.value_or("").find("permission denied"), std::string::npos);
    EXPECT_TRUE(journal_->Find({}).empty());

    // Adding an entry also keeps latest_verifications up to date, so the right to insert into
    // entries would not be enough alone.
    server->Sql(
        "GRANT INSERT ON entries TO reader; "
        "GRANT INSERT, UPDATE ON latest_verifications TO reader",
        database_);
    // An empty text means there is nothing to tell the operator: the entry went through and left
    // the queue.
    EXPECT_EQ(JournalDelivery(reader, queue, RunKind::Recorder).DeliverWaiting(), "");
    EXPECT_EQ(queue.Waiting(), 0u);
    ASSERT_EQ(journal_->Find({}).size(), 1u);
    // The entry keeps the bench it was made with, not the "bench-9" handed to the delivery that
    // first tried to send it.
    EXPECT_EQ(journal_->Find({})[0].bench, "bench-1");
    std::filesystem::remove_all(queueFolder);
}
#endif

}  // namespace
}  // namespace tesmar
