// Runs the tesmar-journal program as a laboratory would, over a SQLite journal of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tesmar/journal/journal_queue.h"
#include "tesmar/journal/sql_connection.h"
#include "tesmar/journal_tools/journal_texts.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::ReadBytes;
using testing::Verification;

// Holds the journal open in the test's process while the program works on the same file in a
// process of its own. Entries added through `journal` are therefore visible to the program, and
// what the program changes can be read back through `journal` without parsing its output.
class JournalTool : public ::testing::Test {
protected:
    using Run = testing::ProgramRun;

    JournalTool() : journal(testing::OpenTestJournal(folder.path())) {}

    // The program over the test's journal, with data and settings folders of the test's own;
    // `environment` goes in front ("NAME=value ...").
    Run Start(const std::string& arguments, const std::string& environment = "") {
        const std::string own = "'" + folder.path().string() + "'";
        // The test's --journal comes before `arguments`, so a test can name another journal by
        // giving --journal a second time: the later one counts.
        return testing::RunProgram("env",
                                   "XDG_DATA_HOME=" + own + " XDG_CONFIG_HOME=" + own + " " +
                                       environment + " '" + TESMAR_JOURNAL_TOOL + "' --journal '" +
                                       (folder.path() / "journal.sqlite").string() + "' " +
                                       arguments,
                                   folder.path());
    }

    // Returns the id computed from the record itself, which is the id the journal files the entry
    // under. The same golden record with another serial number or time gives another entry.
    std::string Add(const std::string& golden, int serial, const LocalTime& time,
                    const std::string& bench = "bench-1") {
        const NewJournalEntry entry = Verification(golden, serial, time, bench);
        journal->Add(entry);
        return JournalEntryId(entry.record);
    }

    // The serial numbers a listing shows, in its order.
    static std::vector<std::string> Serials(const std::string& listing) {
        std::vector<std::string> serials;
        // A line begins with 12 characters of the id, two spaces, a 16-character time such as
        // "2026-04-10 09:00" and two more spaces, so the serial number takes the five characters
        // from 32 on. Every line must end in a newline: without one, npos + 1 is 0 and the loop
        // would begin again at the start.
        for (std::size_t at = 0; at < listing.size(); at = listing.find('\n', at) + 1) {
            serials.push_back(listing.substr(at + 12 + 2 + 16 + 2, 5));
        }
        return serials;
    }

    // Declared before the journal, so the folder exists when the journal is opened in it and is
    // removed only after the journal is closed.
    testing::TempFolder folder;
    std::unique_ptr<Journal> journal;
};

// Serial number 101 is verified twice, in January and in April, and only the April entry is put in
// an upload file. That lets a filter by recorder return two entries while a filter by registry
// state tells them apart.
TEST_F(JournalTool, ListsTheEntriesEachFilterSelects) {
    Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    Add("failed_inspection", 102, Moment(2026, 2, 10), "bench-2");
    Add("primary_all_manual", 103, Moment(2026, 3, 10));
    const std::string sent = Add("periodic_all_pass", 101, Moment(2026, 4, 10));
    journal->MarkInUploadFile({sent}, "upload.xml", "2026-04-11");
    // The expected lists are in the order of the listing, the earliest verification first. Both
    // --serial 101 and --serial 00103 find their recorder, so leading zeros are optional. Both
    // ends of a date range belong to it: 2026-02-10 and 2026-03-10 are each found. Several filters
    // must all hold: not-sent with passed drops 102, which failed, and the April entry, which is
    // in an upload.
    const struct {
        std::string filter;
        std::vector<std::string> serials;
    } cases[] = {
        {"", {"00101", "00102", "00103", "00101"}},
        {"--serial 101", {"00101", "00101"}},
        {"--serial 00103", {"00103"}},
        {"--from 2026-02-10 --to 2026-03-10", {"00102", "00103"}},
        {"--verdict failed", {"00102"}},
        {"--kind periodic", {"00101", "00101"}},
        {"--bench bench-2", {"00102"}},
        {"--state in-upload", {"00101"}},
        {"--state not-sent --verdict passed", {"00101", "00103"}},
        // Typed text is a value, never a part of a query: it finds nothing and changes nothing.
        {"--serial \"1' OR '1'='1\"", {}},
        {"--bench \"x'; DROP TABLE entries; --\"", {}},
    };
    for (const auto& c : cases) {
        const Run run = Start("list " + c.filter);
        ASSERT_EQ(run.exitCode, 0) << c.filter << "\n" << run.err;
        EXPECT_EQ(Serials(run.out), c.serials) << c.filter << "\n" << run.out;
    }
    // All four entries are still there after the filters with SQL in them.
    EXPECT_EQ(journal->Find({}).size(), 4u);
    // One whole line is compared, so the width of the columns that Serials counts on is pinned
    // here as well.
    EXPECT_NE(Start("list").out.find(sent.substr(0, 12) +
                                     "  2026-04-10 09:00  00101  periodic  passed  bench-1  in "
                                     "upload.xml of 2026-04-11\n"),
              std::string::npos);
}

TEST_F(JournalTool, SetsTheRegistryDetailsShowsThemAndClearsThem) {
    const std::string id = Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    // Eight characters of the id are enough to name the entry, as long as no other id begins with
    // them.
    const std::string start = id.substr(0, 8);

    ASSERT_EQ(Start("set " + start +
                    " --metrologist 'Петров П.П.' --owner 'ООО «Склад»' --sticker 12345678901")
                  .exitCode,
              0);
    const Run shown = Start("show " + start);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    for (const std::string& line : std::vector<std::string>{
             "verified: 2026-01-10 09:00\n", "serial: 00101\n", "metrologist: Петров П.П.\n",
             "owner: ООО «Склад»\n", "sticker: 12345678901\n", "registry: not sent\n",
             "id: " + id + "\n", "protocol: " + FinalProtocolFileName(101, Moment(2026, 1, 10))}) {
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;
    }

    // The owner is acceptable and the sticker is not. The command must check all its values before
    // it stores the first one, or the new owner would stay behind after the refusal.
    const Run refused = Start("set " + start + " --owner 'Новый' --sticker 123");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.starts_with("tesmar-journal: --sticker: \"123\" is not 11 digits\n"))
        << refused.err;
    EXPECT_EQ(journal->Get(id)->owner, "ООО «Склад»");  // nothing of a refused command is set

    // An empty value clears the detail: the journal then holds no sticker at all, not an empty
    // string.
    ASSERT_EQ(Start("set " + id + " --sticker ''").exitCode, 0);
    EXPECT_EQ(journal->Get(id)->sticker, std::nullopt);
    // The error repeats the beginning of the id as it was typed.
    EXPECT_EQ(Start("show 0000").err, "tesmar-journal: no entry 0000\n");
}

TEST_F(JournalTool, OpensACopyOfTheProtocolWithTheDesktopsOpen) {
    const std::string id = Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    const auto bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto opened = folder.path() / "opened";
    // Stands in for the desktop's xdg-open and writes down the one argument it is given. printf
    // '%s' adds no newline, so the file holds exactly the path. The stream is a temporary and
    // closes at the end of the statement, so the script is complete before it is run.
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    // Without the right to execute, the search along PATH would pass the script over.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);

    const Run run = Start("open " + id.substr(0, 12), "PATH='" + bin.string() + "':\"$PATH\"");

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string copy = ReadBytes(opened);
    EXPECT_EQ(run.out, copy + "\n");
    EXPECT_EQ(std::filesystem::path(copy).filename(),
              FinalProtocolFileName(101, Moment(2026, 1, 10)));
    // The copy carries the golden protocol byte for byte, under the final file name built from the
    // serial number and time of the entry.
    EXPECT_EQ(ReadBytes(copy), ReadBytes(testing::GoldenPath("periodic_all_pass.htm")));
    // The copy outlives the program, which only hands its path to the desktop, so the test clears
    // it away together with its folder.
    std::filesystem::remove_all(std::filesystem::path(copy).parent_path());

    // PATH now names only the test's folder, and the script lies one level deeper in bin, so no
    // xdg-open is found.
    const Run failed = Start("open " + id, "PATH='" + folder.path().string() + "'");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("could not be opened"), std::string::npos) << failed.err;
}

// With the example laboratory settings a verification holds for two years: 2024-12-01 gives
// 2026-12-01, which is past on the given day, and 2025-01-10 gives 2027-01-10. Thirty days from
// 2026-12-15 reach 2027-01-14, so the second is listed as due, while serial number 3, due
// 2027-03-01, is not.
TEST_F(JournalTool, DueListsRecordersComingDueOverdueFirst) {
    // The later due date is added first, so the expected order cannot come from the order of
    // adding.
    const std::string soon = Add("periodic_all_pass", 2, Moment(2025, 1, 10));
    const std::string late = Add("periodic_all_pass", 1, Moment(2024, 12, 1));
    Add("periodic_all_pass", 3, Moment(2025, 3, 1));  // due after the next 30 days
    Add("failed_inspection", 4, Moment(2024, 6, 1));  // failed: not in service, never due

    // The day is given with --today, so the result does not depend on the clock of the computer
    // running the test.
    const Run run = Start(std::string("due --lab '") + TESMAR_LAB_SETTINGS_EXAMPLE +
                          "' --today 2026-12-15 --days 30");

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2026-12-01  00001  overdue  verified 2024-12-01  " + late.substr(0, 12) +
                           "\n2027-01-10  00002  due  verified 2025-01-10  " + soon.substr(0, 12) +
                           "\n");
    // The same command without --lab and --days is refused as a wrong command line, with exit code
    // 2.
    EXPECT_EQ(Start("due --today 2026-12-15").exitCode, 2);
}

TEST_F(JournalTool, ImportsProtocolFoldersOnce) {
    const auto protocols = folder.path() / "Protocol";
    // Writes three protocols with serial numbers 1 to 3, each verified on the day of May that
    // equals its number.
    for (int serial = 1; serial <= 3; ++serial) {
        testing::WriteProtocolPair(protocols, "periodic_all_pass", serial, Moment(2026, 5, serial));
    }
    const std::string command = "import --bench old-bench '" + protocols.string() + "'";

    const Run first = Start(command);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "3 added, 0 already in the journal, 0 not taken\n");
    // Importing the same folder again finds all three by what they hold, so an import that was
    // interrupted or repeated makes no duplicates.
    const Run second = Start(command);
    EXPECT_EQ(second.out, "0 added, 3 already in the journal, 0 not taken\n");
    ASSERT_EQ(journal->Find({}).size(), 3u);
    // An imported entry takes its bench from --bench.
    EXPECT_EQ(journal->Find({})[0].bench, "old-bench");
}

// The entries of a bench's run show their run and position in the listing (a column at the end)
// and in show (a line); a recorder verified alone shows as it always did.
TEST_F(JournalTool, ShowsTheRunAndPositionOfABenchsEntries) {
    const std::string alone = Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    // The outputs for the recorder verified alone are kept before any entry with a run exists;
    // later they must come back byte for byte.
    const std::string aloneLine = Start("list").out;
    const std::string aloneShown = Start("show " + alone).out;
    std::vector<std::string> placed;
    for (int position : {1, 2}) {
        NewJournalEntry entry =
            Verification("periodic_all_pass", 200 + position, Moment(2026, 1, 11));
        // Both entries share the run and differ in position. Their time is the same too, so the
        // time alone does not settle which is listed first.
        entry.run = BenchRunPlace{"5a0c71f2d9e84b36", position};
        ASSERT_TRUE(journal->Add(entry));
        placed.push_back(JournalEntryId(entry.record));
    }

    const Run listed = Start("list");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The lone entry is a day older, so its line stays first in the list.
    EXPECT_TRUE(listed.out.starts_with(aloneLine)) << listed.out;  // unchanged
    std::vector<std::string> serials = Serials(listed.out);
    std::ranges::sort(serials);  // the two of one moment come in the order of their ids
    EXPECT_EQ(serials, (std::vector<std::string>{"00101", "00201", "00202"}));
    for (const char* tail : {"  run 5a0c71f2d9e84b36/1\n", "  run 5a0c71f2d9e84b36/2\n"}) {
        EXPECT_NE(listed.out.find(tail), std::string::npos) << tail << " in\n" << listed.out;
    }
    EXPECT_EQ(Start("show " + alone).out, aloneShown);
    // The lone entry shows no run line at all, not one with an empty value.
    EXPECT_EQ(aloneShown.find("run"), std::string::npos) << aloneShown;
    const Run shown = Start("show " + placed[1]);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The run line follows the bench line directly, with the run and the position joined by a
    // slash.
    EXPECT_NE(shown.out.find("bench: bench-1\nrun: 5a0c71f2d9e84b36/2\n"), std::string::npos)
        << shown.out;
}

TEST_F(JournalTool, ExportsTheSelectionAsATable) {
    const std::string id = Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    Add("failed_inspection", 102, Moment(2026, 2, 10));
    // The owner's text begins with an equals sign, which a spreadsheet would take for a formula,
    // and also holds the separator and double quotes, so one value exercises every rule for
    // writing a field.
    journal->SetOwner(id, "=cmd|' /C calc'!A0; \"Рога\"");
    const auto csv = folder.path() / "entries.csv";

    ASSERT_EQ(Start("export --verdict passed --output '" + csv.string() + "'").exitCode, 0);

    // The export sets an apostrophe before the equals sign, wraps the field in quotes because of
    // the semicolon in it, and doubles the inner quotes: the closing quote of the name and that of
    // the field make three in a row. The metrologist and sticker that are not set give empty
    // fields, the lines end in CR LF, and 102 is left out because it failed.
    EXPECT_EQ(ReadBytes(csv),
              "verified;serial;kind;verdict;bench;logged in as;metrologist;owner;sticker;"
              "registry;id\r\n"
              "2026-01-10 09:00;00101;periodic;passed;bench-1;metrologist;;\"'=cmd|' /C calc'!A0; "
              "\"\"Рога\"\"\";;not sent;" +
                  id + "\r\n");
    // Without --output the table goes to standard output. Position 0 means that nothing, not even
    // a byte order mark, comes before the header.
    EXPECT_EQ(Start("export").out.find("verified;serial"), 0u);
}

// An upload is confirmed or withdrawn by its file's very bytes, wherever the file now lies and
// whatever its name; a file with other bytes confirms nothing.
TEST_F(JournalTool, ConfirmsAndWithdrawsAnUploadByItsFileItself) {
    const std::string a = Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    const std::string b = Add("periodic_all_pass", 102, Moment(2026, 1, 11));
    const std::string c = Add("periodic_all_pass", 103, Moment(2026, 1, 12));
    const std::filesystem::path written = folder.path() / "upload.xml";
    std::ofstream(written) << "<results of 101 and 102/>";
    // Records the upload by the hash of the text written just above, with entries a and b in it; c
    // is left out to have an entry that is in no upload.
    const std::string id = journal->RecordUploads(
        {{written.string(), ContentHash("<results of 101 and 102/>"), {a, b}}}, "2026-01-20",
        "bench-1", false)[0];
    journal->MarkUploadWritten(id);
    const std::filesystem::path copy = folder.path() / "sent" / "what-went.xml";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(written, copy);
    // From here on the recorded path holds other bytes and the copy holds the recorded ones, so a
    // program that went by path or name would give the opposite answers below.
    std::ofstream(written) << "<rewritten since/>";
    const std::string name = "upload " + id + " (upload.xml of 2026-01-20)";

    const Run notInUpload = Start("confirm " + c);
    EXPECT_EQ(notInUpload.exitCode, 1);
    EXPECT_NE(notInUpload.err.find("is in no upload file"), std::string::npos);
    const Run rewritten = Start("confirm --upload '" + written.string() + "'");
    EXPECT_EQ(rewritten.exitCode, 1);
    EXPECT_NE(rewritten.err.find("no upload of this journal holds exactly this file"),
              std::string::npos)
        << rewritten.err;
    // Neither refusal may change the state of an entry.
    EXPECT_EQ(journal->Get(a)->registry.state, RegistryState::InUploadFile);

    const Run confirmed = Start("confirm --upload '" + copy.string() + "'");
    ASSERT_EQ(confirmed.exitCode, 0) << confirmed.err;
    EXPECT_EQ(confirmed.out, name + ": 2 entries confirmed as sent\n");
    // Confirming changes only the state: the file name, the day and the upload id stay with the
    // entry.
    EXPECT_EQ(journal->Get(a)->registry,
              (RegistryStatus{RegistryState::ConfirmedSent, "upload.xml", "2026-01-20", id}));
    EXPECT_EQ(journal->Get(c)->registry, RegistryStatus{});
    // Confirming a second time is reported as already done and counts no entries again.
    EXPECT_EQ(Start("confirm --upload '" + copy.string() + "'").out,
              name + ": already confirmed\n");
    EXPECT_NE(Start("show " + a).out.find("upload: " + id + "\n"), std::string::npos);

    // A single entry can be taken back out of a confirmed upload; the other one stays confirmed.
    ASSERT_EQ(Start("unconfirm " + b).exitCode, 0);
    EXPECT_EQ(journal->Get(b)->registry.state, RegistryState::NotSent);
    EXPECT_EQ(journal->Get(a)->registry.state, RegistryState::ConfirmedSent);

    const Run withdrawn = Start("unconfirm --upload '" + copy.string() + "'");
    ASSERT_EQ(withdrawn.exitCode, 0) << withdrawn.err;
    // Only entry a is still in the upload, as b went back on its own before, so one entry is
    // counted here and not two.
    EXPECT_EQ(withdrawn.out, name + " withdrawn: 1 entry returned to not sent\n");
    EXPECT_EQ(journal->Get(a)->registry, RegistryStatus{});
    // Withdrawing is final: the file still matches by its bytes, but its entries are free to go
    // into another upload.
    const Run confirmWithdrawn = Start("confirm --upload '" + copy.string() + "'");
    EXPECT_EQ(confirmWithdrawn.exitCode, 1);
    EXPECT_NE(confirmWithdrawn.err.find("withdrawn upload"), std::string::npos)
        << confirmWithdrawn.err;
    // The list keeps the upload as it was recorded: two results, although b left it early, and the
    // path it was first written to, not that of the copy.
    EXPECT_EQ(Start("uploads").out,
              id + "  2026-01-20  withdrawn  2 results  bench-1  " + written.string() + "\n");
    // --upload takes a file and --upload-id an id, and each has its own message when nothing is
    // found.
    EXPECT_EQ(Start("confirm --upload other.xml").err, "tesmar-journal: other.xml: no such file\n");
    EXPECT_EQ(Start("unconfirm --upload-id 0000000000000000").err,
              "tesmar-journal: no upload 0000000000000000\n");
}

// A row written by hand with a serial number "abc" (the benches' role may insert): every command
// names it and goes on with the rest; none aborts.
TEST_F(JournalTool, ARowThatCannotBeReadIsNamedAndSkippedByEveryCommand) {
    Add("periodic_all_pass", 101, Moment(2026, 1, 10));
    Add("periodic_all_pass", 102, Moment(2025, 1, 10));
    // The row goes in over a plain SQL connection, because the journal's own Add takes a serial
    // number and could not produce "abc".
    OpenSqliteConnection((folder.path() / "journal.sqlite").string())
        ->Run(
            "INSERT INTO entries (id, protocol_name, serial_number, kind, verified_at, verdict, "
            "bench, logged_in_as, record, protocol) VALUES ('0badc0ffee00', 'p.htm', 'abc', 1, "
            "'2026-01-11 09:00:00', 0, 'by hand', 'x', X'7B7D', X'00')");
    // Stops before the end of the message, as the loop below only looks for this part in the error
    // output.
    const std::string named =
        "tesmar-journal: skipped entry 0badc0ffee00: serial_number: \"abc\" is not a number";
    for (const std::string command : {"list", "list --verdict passed", "export", "show 0bad"}) {
        const Run run = Start(command);
        // The commands that list entries succeed without the unreadable row. For show that row is
        // the only one that fits 0bad, so nothing is left to show and the exit code is 1.
        EXPECT_EQ(run.exitCode, command == "show 0bad" ? 1 : 0) << command << "\n" << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << command << "\n" << run.err;
    }
    // The entry of 2025 comes first although it was added second, so the order by time still holds
    // with the bad row among the others.
    EXPECT_EQ(Serials(Start("list").out), (std::vector<std::string>{"00102", "00101"}));
    // With the full id the entry is read directly instead of being searched for, and the reading
    // error itself is printed, not a note that it was skipped.
    const Run shown = Start("show 0badc0ffee00");
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.err,
              "tesmar-journal: Запись журнала поверок не читается: entry 0badc0ffee00: "
              "serial_number: \"abc\" is not a number from 0 to 2147483647\n");
}

// A journal file is made only at the default location or by init: a mistyped path is refused and
// nothing is made there.
TEST_F(JournalTool, AJournalIsMadeOnlyWhenAskedOrAtTheDefaultLocation) {
    const std::filesystem::path other = folder.path() / "lab" / "jurnal.sqlite";
    // This local string hides the fixture's journal. It follows the --journal that Start puts in,
    // and the later one counts.
    const std::string journal = "--journal '" + other.string() + "' ";
    const Run mistyped = Start(journal + "list");
    EXPECT_EQ(mistyped.exitCode, 1);
    EXPECT_EQ(mistyped.err, "tesmar-journal: Журнал поверок недоступен: " + other.string() +
                                ": no journal there (a new one is made only at the default "
                                "location or by tesmar-journal init)\n");
    // Not even the folder "lab" may be made for a mistyped path.
    EXPECT_FALSE(std::filesystem::exists(other.parent_path()));

    const Run made = Start(journal + "init");
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, other.string() + ": journal created\n");
    // A second init leaves the journal as it is and says so, so init can be repeated.
    EXPECT_EQ(Start(journal + "init").out, other.string() + ": journal already there\n");
    EXPECT_EQ(Start(journal + "list").exitCode, 0);
    EXPECT_EQ(Start(journal + "init now").exitCode, 2);

    // The default one is made by the first command that needs it.
    const Run first = testing::RunProgram("env",
                                          "-u TESMAR_JOURNAL XDG_DATA_HOME='" +
                                              (folder.path() / "data").string() + "' '" +
                                              TESMAR_JOURNAL_TOOL + "' list",
                                          folder.path());
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / "tesmar" / "journal.sqlite"));
}

// The queue of the user's finished verifications not yet in a journal: for which journal each
// waits, and why a journal refused one.
TEST_F(JournalTool, QueueListsWhatWaitsForWhichJournalAndWhy) {
    EXPECT_EQ(Start("queue").out, "nothing waits for a journal\n");
    // Start sets XDG_DATA_HOME to the test's folder, so this is the very queue the program reads.
    JournalQueue queue(folder.path() / "tesmar" / "journal-queue");
    const NewJournalEntry waiting = Verification("periodic_all_pass", 101, Moment(2026, 1, 10));
    // Waits for one named journal, so a delivery to any other one must leave it alone.
    ASSERT_TRUE(queue.Put(waiting, "host=db.lab dbname=journal"));
    NewJournalEntry orphan = Verification("periodic_all_pass", 102, Moment(2026, 1, 11, 14, 5));
    // The entry claims to replace one that the journal does not hold, which makes the journal
    // refuse it on delivery.
    orphan.replaces = "0000";
    ASSERT_TRUE(queue.Put(orphan));
    // Offers the queue to the test's SQLite journal: the orphan, put without a journal of its own,
    // is tried and refused, and the other is counted as meant for elsewhere. Both stay in the
    // queue.
    const QueueDelivery offered =
        queue.Deliver(*journal, JournalIdentity({JournalLocation::Kind::SQLite,
                                                 (folder.path() / "journal.sqlite").string()}));
    EXPECT_EQ(offered.refused.size(), 1u);
    EXPECT_EQ(offered.elsewhere.size(), 1u);

    const Run run = Start("queue");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(JournalEntryId(waiting.record).substr(0, 12) +
                           "  2026-01-10 09:00  00101  for host=db.lab dbname=journal  waiting\n"),
              std::string::npos)
        << run.out;
    // The reason of the refusal is kept with the queued entry: the program printing it here is not
    // the process in which the delivery failed.
    EXPECT_NE(run.out.find(JournalEntryId(orphan.record).substr(0, 12) +
                           "  2026-01-11 14:05  00102  for any journal  refused: В журнале "
                           "поверок нет такой записи: replaces 0000\n"),
              std::string::npos)
        << run.out;
}

TEST_F(JournalTool, WrongCommandLinesAreRefusedWithTheUsage) {
    // Each message is about the command line alone. "set abc" is refused for having nothing to set
    // before abc is looked up, and 2026-13-01 has the right shape but no such month.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"", "no command given"},
        {"lists", "unknown command \"lists\""},
        {"list --serial", "--serial needs a value"},
        {"list --from 2026-13-01", "--from: \"2026-13-01\" is not a day as YYYY-MM-DD"},
        {"list extra", "unexpected \"extra\""},
        {"show", "no entry given"},
        {"set abc", "nothing to set (--metrologist, --owner, --sticker)"},
        {"set --sticker 12345678901", "no entry given"},
        {"import", "no folder given"},
    };
    for (const auto& c : cases) {
        const Run run = Start(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // The message must be the very start of the error output and the usage must follow on the
        // next line.
        EXPECT_TRUE(run.err.starts_with(std::string("tesmar-journal: ") + c.message +
                                        "\nusage: tesmar-journal"))
            << c.arguments << "\n"
            << run.err;
    }
    // Help is asked for without any journal, and its text must come on standard output.
    const Run help = testing::RunProgram(TESMAR_JOURNAL_TOOL, "--help", folder.path());
    for (const char* word : {"list", "show", "open", "set", "confirm", "unconfirm", "due", "import",
                             "export", "init", "queue", "--serial", "--journal", "--version"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace tesmar
