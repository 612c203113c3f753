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

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class JournalUpload : public ::testing::Test {
protected:
    JournalUpload() : journal(testing::OpenTestJournal(folder.path())) {
        request.output = folder.path() / "upload.xml";
        request.today = "2026-12-20";
    }

    // A passed verification with its sticker set in the journal; returns its id.
    std::string AddPassed(int serial, int day) {
        const NewJournalEntry entry =
            Verification("periodic_all_pass", serial, Moment(2026, 12, day));
        journal->Add(entry);
        const std::string id = JournalEntryId(entry.record);
        journal->SetSticker(id, std::to_string(10000000000LL + serial));
        return id;
    }

    JournalUploadReport Write() {
        return WriteUploadFromJournal(*journal, LoadLabSettings(TESMAR_LAB_SETTINGS_EXAMPLE),
                                      request);
    }

    testing::TempFolder folder;
    std::unique_ptr<Journal> journal;
    JournalUploadRequest request;
};

TEST_F(JournalUpload, WritesTheWaitingEntriesOnceAndMarksThem) {
    std::vector<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        ids.push_back(AddPassed(100 + i, 1 + i % 10));
    }
    for (int i = 0; i < 10; ++i) {
        journal->Add(Verification("failed_inspection", 200 + i, Moment(2026, 11, 1 + i)));
    }
    journal->SetOwner(ids[0], "ООО «Другой владелец»");
    journal->SetMetrologist(ids[0], "Петров П.П.");

    ASSERT_EQ(Write().written, std::vector{request.output});
    EXPECT_TRUE(testing::ValidByXmllint(request.output));
    const std::string xml = ReadBytes(request.output);
    EXPECT_EQ(Occurrences(xml, "<gost:result>"), 30u);
    // The entry's own owner and metrologist; the lab's for the others.
    EXPECT_EQ(Occurrences(xml, "<gost:miOwner>ООО «Другой владелец»</gost:miOwner>"), 1u);
    EXPECT_EQ(Occurrences(xml, "<gost:metrologist>Петров П.П.</gost:metrologist>"), 1u);
    EXPECT_EQ(Occurrences(xml, "<gost:metrologist>Иванов И.И.</gost:metrologist>"), 29u);
    JournalFilter inUpload;
    inUpload.registryState = RegistryState::InUploadFile;
    const std::vector<JournalEntry> marked = journal->Find(inUpload);
    ASSERT_EQ(marked.size(), 30u);
    EXPECT_EQ(marked[0].registry,
              (RegistryStatus{RegistryState::InUploadFile, "upload.xml", "2026-12-20"}));

    // Not confirmed yet: a second run writes the same entries again, over the same file.
    EXPECT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(ReadBytes(request.output), xml);

    std::vector<std::string> all;
    for (const JournalEntry& entry : marked) {
        all.push_back(entry.id);
    }
    journal->ConfirmSent(all);
    std::ofstream(request.output) << "uploaded";
    EXPECT_TRUE(Write().written.empty());
    EXPECT_EQ(ReadBytes(request.output), "uploaded");

    AddPassed(500, 15);
    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 1u);
    EXPECT_NE(ReadBytes(request.output).find("<gost:manufactureNum>00500<"), std::string::npos);

    request.resendConfirmed = true;
    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 31u);
}

TEST_F(JournalUpload, SelectsByTheFilterAndLeavesOutEntriesWithoutAResult) {
    AddPassed(100, 1);
    AddPassed(101, 2);
    journal->Add(Verification("failed_climate", 102, Moment(2026, 12, 3)));
    request.filter.serialNumber = "00101";

    ASSERT_EQ(Write().written.size(), 1u);
    EXPECT_EQ(Occurrences(ReadBytes(request.output), "<gost:result>"), 1u);
    EXPECT_NE(ReadBytes(request.output).find("<gost:manufactureNum>00101<"), std::string::npos);

    request.filter = {};
    EXPECT_EQ(Write().withoutResult, 1u);
}

// Attached protocols are printed from each entry's own record, so the journal alone is enough.
TEST_F(JournalUpload, AttachesEachEntrysProtocolPrintedFromItsRecord) {
    AddPassed(100, 1);
    AddPassed(101, 2);
    std::vector<std::string> printed;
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
    journal->SetSticker(second, "10000000101");  // the sticker of the first

    try {
        Write();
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
    EXPECT_EQ(journal->Find(notSent).size(), 3u);
}

TEST_F(JournalUpload, RefusesToLeaveAnEarlierSplitBesideTheNewFile) {
    AddPassed(100, 1);
    for (const char* name : {"upload-1.xml", "upload-2.xml"}) {
        std::ofstream(folder.path() / name) << "earlier";
    }
    try {
        Write();
        FAIL() << "written";
    } catch (const RegistryError& e) {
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
