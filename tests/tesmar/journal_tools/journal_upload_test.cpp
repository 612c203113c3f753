/*
 * Runs WriteUploadFromJournal against a real SQLite journal in a temporary folder and checks both
 * sides of it: the XML file on disk and the registry state of the entries. Each test fills the
 * journal, adjusts the shared request and calls the fixture's Write, often several times, since
 * what one run records decides what the next one writes, holds back or refuses. An upload is
 * recorded first, then written, then confirmed or withdrawn, and its entries follow it through
 * these states. Refusals arrive as RegistryError, and after each one the tests check that no entry
 * was left in an upload.
 */
#include "tesmar/journal_tools/journal_upload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tesmar/registry/registry_error.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/temp_folder.h"
#include "tests/tesmar/registry/xmllint.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::ReadBytes;
using testing::Verification;

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The tags counted here cannot overlap.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The journal and the request live through the whole test: a change to the request takes effect at
// the next Write, and the entries keep the state that earlier calls gave them.
class JournalUpload : public ::testing::Test {
protected:
    JournalUpload() : journal(testing::OpenTestJournal(folder.path())) {
        request.output = folder.path() / "upload.xml";
        // A fixed day, so that the dates in the journal and in the messages can be compared
        // exactly.
        request.today = "2026-12-20";
    }

    // A passed verification with its sticker set in the journal; returns its id.
    std::string AddPassed(int serial, int day) {
        const NewJournalEntry entry =
            Verification("periodic_all_pass", serial, Moment(2026, 12, day));
        journal->Add(entry);
        const std::string id = JournalEntryId(entry.record);
        // Gives each serial number an 11-digit sticker of its own: 101 gets 10000000101. The sum
        // does not fit in 32 bits, hence the LL.
        journal->SetSticker(id, std::to_string(10000000000LL + serial));
        return id;
    }

    JournalUploadReport Write() {
        return WriteUploadFromJournal(*journal, LoadLabSettings(TESMAR_LAB_SETTINGS_EXAMPLE),
                                      request);
    }

    // Comes before the journal so that it is made first and removed last; the constructor also
    // builds the output path from it.
    testing::TempFolder folder;
    std::unique_ptr<Journal> journal;
    JournalUploadRequest request;
};

TEST_F(JournalUpload, WritesTheWaitingEntriesOnceAndMarksThem) {
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        // The days run from 1 to 10 and then again, so two recorders share each day.
        ids.push_back(AddPassed(100 + i, 1 + i % 10));
    }
    for (int i = 0; i < 10; ++i) {
        // Failed recorders get no sticker and are written all the same: the 20 passed and these 10
        // make the 30 results below.
        journal->Add(Verification("failed_inspection", 200 + i, Moment(2026, 11, 1 + i)));
    }
    journal->SetOwner(ids[0], "ООО «Другой владелец»");
    journal->SetMetrologist(ids[0], "Петров П.П.");

    const JournalUploadReport first = Write();
    ASSERT_EQ(first.written, std::vector{request.output});
    ASSERT_EQ(first.uploads.size(), 1u);
    EXPECT_TRUE(testing::ValidByXmllint(request.output));
    const std::string xml = ReadBytes(request.output);
    EXPECT_EQ(Occurrences(xml, "<gost:result>"), 30u);
    // The entry's own owner and metrologist; the lab's for the others.
    EXPECT_EQ(Occurrences(xml, "<gost:miOwner>ООО «Другой владелец»</gost:miOwner>"), 1u);
    EXPECT_EQ(Occurrences(xml, "<gost:metrologist>Петров П.П.</gost:metrologist>"), 1u);
    // The laboratory's metrologist stands in the 30 results less the one that has its own.
    EXPECT_EQ(Occurrences(xml, "<gost:metrologist>Иванов И.И.</gost:metrologist>"), 29u);
    JournalFilter inUpload;
    inUpload.registryState = RegistryState::InUploadFile;
    const std::vector<JournalEntry> marked = journal->Find(inUpload);
    ASSERT_EQ(marked.size(), 30u);
    // Each entry carries the name of the file without its folder, the day of the request and the
    // id of the upload.
    EXPECT_EQ(marked[0].registry, (RegistryStatus{RegistryState::InUploadFile, "upload.xml",
                                                  "2026-12-20", first.uploads[0]}));
    // The journal knows the file by its bytes, and which entries it carries.
    const std::vector<Upload> recorded = UploadsOfFile(*journal, request.output);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].id, first.uploads[0]);
    EXPECT_EQ(recorded[0].state, UploadState::Written);
    EXPECT_EQ(recorded[0].entries.size(), 30u);

    // Not confirmed yet: a second run writes none of them again and names the upload holding
    // them; the file stays as uploaded.
    const JournalUploadReport second = Write();
    EXPECT_TRUE(second.written.empty());
    ASSERT_EQ(second.held.size(), 1u);
    // Held entries are reported by upload with their number, so a user learns which upload to
    // confirm.
    EXPECT_EQ(second.held[0].id, first.uploads[0]);
    EXPECT_EQ(second.held[0].entries, 30u);
    EXPECT_EQ(ReadBytes(request.output), xml);

    journal->ConfirmUpload(first.uploads[0]);
    // The text marks the file: if the next run touched it, these bytes would be gone. All entries
    // are confirmed by now, so there is nothing to write.
    std::ofstream(request.output) << "uploaded";
    EXPECT_TRUE(Write().written.empty());
    EXPECT_EQ(ReadBytes(request.output), "uploaded");

    AddPassed(500, 15);
    // The file may be replaced this time, because the upload it held is confirmed. Only the new
    // recorder goes into it.
    const JournalUploadReport third = Write();
    ASSERT_EQ(third.written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 1u);
    EXPECT_NE(ReadBytes(request.output).find("<gost:manufactureNum>00500<"), std::string::npos);

    journal->ConfirmUpload(third.uploads[0]);
    // Confirmed entries are taken again only on request: the 30 of the first upload and the one of
    // the third make 31.
    request.resendConfirmed = true;
    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 31u);
}

TEST_F(JournalUpload, SelectsByTheFilterAndLeavesOutEntriesWithoutAResult) {
    AddPassed(100, 1);
    AddPassed(101, 2);
    // This entry has no result to publish. It is counted as left out and does not stop the others.
    journal->Add(Verification("failed_climate", 102, Moment(2026, 12, 3)));
    request.filter.serialNumber = "00101";

    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 1u);
    EXPECT_NE(ReadBytes(request.output).find("<gost:manufactureNum>00101<"), std::string::npos);

    request.filter = {};
    // The first file still holds an upload that is not confirmed and may not be replaced, so the
    // rest needs a file of its own.
    request.output = folder.path() / "rest.xml";
    const JournalUploadReport rest = Write();
    EXPECT_EQ(rest.withoutResult, 1u);
    // Of the three entries, 101 is held by the first upload and 102 has no result, so only 100 is
    // written.
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 1u);
    EXPECT_NE(ReadBytes(request.output).find("<gost:manufactureNum>00100<"), std::string::npos);
}

// Attached protocols are printed from each entry's own record, so the journal alone is enough.
TEST_F(JournalUpload, AttachesEachEntrysProtocolPrintedFromItsRecord) {
    AddPassed(100, 1);
    AddPassed(101, 2);
    std::vector<std::string> printed;
    // Takes the place of the PDF printer: it keeps each page it is given and returns numbered
    // bytes, so the test needs no real printing.
    request.attachProtocol = [&](std::string_view html) {
        printed.emplace_back(html);
        return "%PDF-1.4 " + std::to_string(printed.size());
    };

    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_TRUE(testing::ValidByXmllint(request.output));
    const std::string xml = ReadBytes(request.output);
    EXPECT_EQ(Occurrences(xml, "mimetype=\"application/pdf\""), 2u);
    EXPECT_EQ(Occurrences(xml, "<gost:content>"), 2u);
    ASSERT_EQ(printed.size(), 2u);
    for (const std::string& html : printed) {
        EXPECT_TRUE(html.starts_with("<html>")) << html.substr(0, 40);
    }
}

TEST_F(JournalUpload, RefusesEveryUnpublishableEntryAndWritesNothing) {
    journal->Add(Verification("periodic_all_pass", 100, Moment(2026, 12, 1)));  // no sticker
    const std::string first = AddPassed(101, 2);
    const std::string second = AddPassed(102, 3);
    // Every sticker may be used once. Both faulty entries must be named in one message, so the
    // check may not stop at the first.
    journal->SetSticker(second, "10000000101");  // the sticker of the first

    try {
        Write();
        // Reached only if no error was thrown.
        FAIL() << "written";
    } catch (const RegistryError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("nothing written:\nentry ")) << message;
        EXPECT_NE(message.find("(00100 of 2026-12-01 09:00): sticker: missing"), std::string::npos)
            << message;
        EXPECT_NE(message.find("(00102 of 2026-12-03 09:00): sticker: 10000000101 is also given "
                               "to entry " +
                               first.substr(0, 12)),
                  std::string::npos)
            << message;
    }
    EXPECT_FALSE(std::filesystem::exists(request.output));
    JournalFilter notSent;
    notSent.registryState = RegistryState::NotSent;
    // No entry was marked, not even 101, which had nothing wrong with it.
    EXPECT_EQ(journal->Find(notSent).size(), 3u);
}

TEST_F(JournalUpload, RefusesToLeaveAnEarlierSplitBesideTheNewFile) {
    AddPassed(100, 1);
    for (const char* name : {"upload-1.xml", "upload-2.xml"}) {
        // The names are those of a split upload.xml. The journal knows nothing of these files:
        // their being there is enough for the refusal.
        std::ofstream(folder.path() / name) << "earlier";
    }
    try {
        Write();
        FAIL() << "written";
    } catch (const RegistryError& e) {
        // The whole message is compared, so the order of the listed files is fixed too.
        EXPECT_EQ(std::string(e.what()),
                  "nothing written: upload files of an earlier run would be left beside the new "
                  "ones; upload or remove them first:\n  " +
                      (folder.path() / "upload-1.xml").string() + "\n  " +
                      (folder.path() / "upload-2.xml").string());
    }
    EXPECT_FALSE(std::filesystem::exists(request.output));
    JournalFilter notSent;
    notSent.registryState = RegistryState::NotSent;
    EXPECT_EQ(journal->Find(notSent).size(), 1u);
}

}  // namespace
}  // namespace tesmar

namespace tesmar {
namespace {

// A split upload is recorded whole before its first file is published: a run cut short at any
// point leaves uploads the next run settles. A file that appeared with the recorded bytes was
// published (its entries stay held); one that never appeared is withdrawn and its entries are
// written again.
TEST_F(JournalUpload, TheNextRunSettlesUploadsWhoseRunWasCutShort) {
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(AddPassed(100 + i, 1 + i));
    }
    // A run cut short: its two files recorded, the first published, the second never.
    const std::filesystem::path published = folder.path() / "cut-1.xml";
    const std::filesystem::path missing = folder.path() / "cut-2.xml";
    std::ofstream(published) << "the first file's bytes";
    // Recorded but never marked as written, the state a run leaves when it stops in between.
    // Whether a file was published is then decided by comparing the bytes at its path with the
    // recorded hash.
    const std::vector<std::string> cut = journal->RecordUploads(
        {{published.string(), ContentHash("the first file's bytes"), {ids[0], ids[1]}},
         {missing.string(), ContentHash("the second file's bytes"), {ids[2], ids[3]}}},
        "2026-12-19", request.bench, false);
    // Another bench's upload is on another computer's disk: left alone.
    const std::vector<std::string> elsewhere =
        journal->RecordUploads({{(folder.path() / "cut-2.xml").string(), "other", {ids[4]}}},
                               "2026-12-19", "bench-9", false);

    const JournalUploadReport report = Write();

    ASSERT_EQ(report.neverAppeared.size(), 1u);
    EXPECT_EQ(report.neverAppeared[0].id, cut[1]);
    // Held are the published upload of the cut run and the one of the other bench.
    ASSERT_EQ(report.held.size(), 2u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 3u);  // 2, 3 and 5
    for (const std::string& written : {ids[2], ids[3], ids[5]}) {
        // The entries of the withdrawn upload, 2 and 3, went into the new one together with 5,
        // which was never in any.
        EXPECT_EQ(journal->Get(written)->registry.uploadId, report.uploads.at(0));
    }
    EXPECT_EQ(journal->Get(ids[0])->registry.uploadId, cut[0]);
    EXPECT_EQ(journal->Get(ids[4])->registry.uploadId, elsewhere[0]);
    // Looks the upload up anew at each call, so it gives the state after the run.
    const auto stateOf = [&](const std::string& id) {
        for (const Upload& upload : journal->Uploads()) {
            if (upload.id == id) {
                return upload.state;
            }
        }
        return UploadState::Recorded;
    };
    // The file was found with its recorded bytes, so the run made up for the mark that the cut run
    // had not set.
    EXPECT_EQ(stateOf(cut[0]), UploadState::Written);
    EXPECT_EQ(stateOf(cut[1]), UploadState::Withdrawn);
    EXPECT_EQ(stateOf(elsewhere[0]), UploadState::Recorded);
}

// A file that cannot be written leaves no upload waiting: its entries go back at once.
TEST_F(JournalUpload, AFileThatCannotBeWrittenWithdrawsItsUpload) {
    const std::string id = AddPassed(100, 1);
    // The folder is not made for the user: a missing one counts as a failed write.
    request.output = folder.path() / "no-such-folder" / "upload.xml";
    try {
        Write();
        FAIL() << "written";
    } catch (const RegistryError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(
            "nothing written: " + request.output.string() + ": cannot be written"))
            << e.what();
    }
    EXPECT_EQ(journal->Get(id)->registry, RegistryStatus{});
    ASSERT_EQ(journal->Uploads().size(), 1u);
    // The upload is kept in the journal as withdrawn, not deleted, while its entry is back to the
    // state of one never sent.
    EXPECT_EQ(journal->Uploads()[0].state, UploadState::Withdrawn);
}

// The file of an upload waiting to be confirmed is the only proof of what it carries: a later run
// does not replace it.
TEST_F(JournalUpload, TheFileOfAnUploadWaitingToBeConfirmedIsNotReplaced) {
    AddPassed(100, 1);
    const JournalUploadReport first = Write();
    const std::string uploaded = ReadBytes(request.output);
    // A second entry is needed to reach the refusal: with nothing new to write, a run ends without
    // looking to replace the file.
    AddPassed(101, 2);
    try {
        Write();
        FAIL() << "replaced";
    } catch (const RegistryError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "nothing written: " + request.output.string() + " holds upload " +
                      first.uploads[0] +
                      " (1 result of 2026-12-20), neither confirmed nor withdrawn: confirm it "
                      "(tesmar-journal confirm --upload FILE) or withdraw it (tesmar-journal "
                      "unconfirm --upload FILE) first, or write to another file");
    }
    EXPECT_EQ(ReadBytes(request.output), uploaded);
    JournalFilter notSent;
    notSent.registryState = RegistryState::NotSent;
    // The new entry alone is not sent; the first is still in its upload.
    EXPECT_EQ(journal->Find(notSent).size(), 1u);
    // Once confirmed, the upload no longer needs its file as proof, and the same path can be
    // written again.
    journal->ConfirmUpload(first.uploads[0]);
    EXPECT_EQ(Write().written.size(), 1u);
}

}  // namespace
}  // namespace tesmar
