/*
 * Checks how verification results become upload documents and files. Golden records and the
 * example lab settings are turned into results, UploadDocuments renders these as XML texts split
 * by size, and WriteUploadFiles stores them under one name or numbered names. The tests look into
 * the texts themselves and have xmllint check the written files against the schema.
 */
#include "tesmar/registry/upload_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tesmar/registry/base64.h"
#include "tesmar/registry/registry_batch.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"
#include "tests/tesmar/registry/xmllint.h"

namespace tesmar {
namespace {

using testing::GoldenPath;
using testing::ReadBytes;
using testing::ValidByXmllint;

// Parsed anew on each call, so a test may change its copy without affecting the others.
LabSettings Lab() {
    return ParseLabSettings(ReadTextFile(TESMAR_LAB_SETTINGS_EXAMPLE));
}

// Every result made here gets the same sticker number, also when several go into one document.
RegistryResult Result(const std::string& record, const LabSettings& lab = Lab()) {
    return MakeRegistryResult(LoadRecordFile(GoldenPath(record + ".json")), lab,
                              {"12345678901", std::nullopt});
}

// The search resumes one character after each hit, so overlapping hits would count separately. The
// tags counted here cannot overlap.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class UploadFile : public ::testing::Test {
protected:
    // Writes the documents as the tool does and has xmllint check every file.
    std::vector<std::filesystem::path> WriteAndCheck(const std::vector<std::string>& documents) {
        const auto files = WriteUploadFiles(documents, folder.path() / "upload.xml");
        for (const auto& file : files) {
            EXPECT_TRUE(ValidByXmllint(file));
        }
        return files;
    }

    testing::TempFolder folder;
};

TEST_F(UploadFile, PassedPeriodicAndFailedPrimaryResultsMakeOneValidFile) {
    const RegistryResult results[] = {Result("periodic_all_pass"), Result("failed_insulation")};
    const std::vector<std::string> documents = UploadDocuments(results);

    // Has to stop the test on a wrong count, since the first document is indexed below.
    ASSERT_EQ(documents.size(), 1u);
    const auto files = WriteAndCheck(documents);
    ASSERT_EQ(files, (std::vector{folder.path() / "upload.xml"}));
    const std::string xml = ReadBytes(files[0]);
    EXPECT_EQ(xml, documents[0]);
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    // Indentation and line breaks are part of the expected text, so a change of layout fails here
    // as well as a change of values.
    EXPECT_NE(
        xml.find("    <gost:type>2</gost:type>\n    <gost:calibration>false</gost:calibration>\n"
                 "    <gost:applicable>\n      <gost:stickerNum>12345678901</gost:stickerNum>"),
        std::string::npos);
    EXPECT_NE(
        xml.find("    <gost:type>1</gost:type>\n    <gost:calibration>false</gost:calibration>\n"
                 "    <gost:inapplicable>\n      <gost:reasons>Не пройдена проверка: "
                 "сопротивление изоляции</gost:reasons>"),
        std::string::npos);
    // Only the passed result has a validity date.
    EXPECT_EQ(Count(xml, "<gost:validDate>"), 1u);
}

TEST_F(UploadFile, TextsThatLookLikeMarkupAreEscaped) {
    LabSettings lab = Lab();
    lab.modification = "ВМ7.14 <3Ф> & ПО";
    lab.owner = "ООО «Рога & Копыта»";
    lab.procedure = "МП <99999-99> & изм. 1";
    // The instrument must already be in the example settings: at() throws for an unknown name,
    // where operator[] would quietly add an entry that no record uses.
    lab.instruments.at("Мегаомметр, № 77").serial = "А&Б<77>";
    const RegistryResult results[] = {Result("periodic_all_pass", lab)};

    const auto files = WriteAndCheck(UploadDocuments(results));

    const std::string xml = ReadBytes(files.at(0));
    EXPECT_NE(xml.find(">ВМ7.14 &lt;3Ф&gt; &amp; ПО<"), std::string::npos);
    EXPECT_NE(xml.find(">ООО «Рога &amp; Копыта»<"), std::string::npos);
    EXPECT_NE(xml.find(">МП &lt;99999-99&gt; &amp; изм. 1<"), std::string::npos);
    EXPECT_NE(xml.find(">А&amp;Б&lt;77&gt;<"), std::string::npos);
}

// Enough results to pass the portal's size limit: two files, each below it, together holding
// every result once and in order, the first one full.
TEST_F(UploadFile, ABatchOverTheLimitIsSplitInTwoValidFiles) {
    const RegistryResult passed = Result("periodic_all_pass");
    std::vector<RegistryResult> results;
    for (int i = 0; i < 3500; ++i) {
        RegistryResult r = passed;
        // The numbers run from 10000 to 13499. All have five digits, so the results are equally
        // large, and each number is unique, which lets the order be checked below.
        r.serialNumber = std::to_string(10000 + i);
        results.push_back(r);
    }
    const std::vector<std::string> documents = UploadDocuments(results);

    ASSERT_EQ(documents.size(), 2u);
    for (const std::string& document : documents) {
        EXPECT_LE(document.size(), kUploadFileLimit);
    }
    const std::size_t inFirst = Count(documents[0], "<gost:result>");
    EXPECT_EQ(inFirst + Count(documents[1], "<gost:result>"), results.size());
    // The first file could not have taken one more result.
    const std::size_t withOneResult = UploadDocuments(std::span(results).first(1))[0].size();
    EXPECT_GT(documents[0].size() + withOneResult, kUploadFileLimit);
    // The second file must take up where the first stopped. If the first held 2000 results, serial
    // number 12000 would have to be in the second.
    EXPECT_NE(documents[1].find(">" + std::to_string(10000 + inFirst) + "<"), std::string::npos);

    const auto files = WriteAndCheck(documents);
    EXPECT_EQ(files, (std::vector{folder.path() / "upload-1.xml", folder.path() / "upload-2.xml"}));
}

// Attached protocols make the results large: a batch of them is split so that every file stays
// under the limit and is valid, with each protocol's name and bytes (in base64) in its result.
TEST_F(UploadFile, AttachedProtocolsStayWithTheirResultsAndUnderTheLimit) {
    std::vector<RegistryResult> results = {Result("periodic_all_pass"), Result("failed_insulation"),
                                           Result("periodic_all_pass")};
    // Base64 turns three bytes into four characters, so each PDF of about 1.5 million bytes takes
    // a little over 2 million. The non-ASCII bytes and the markup characters would damage the XML
    // if they were written unencoded.
    const std::string pdf = "%PDF-1.4\n" + std::string(1'500'000, '\xB5') + "\"<&>\n%%EOF";
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The number at the end makes each protocol's name and bytes distinct, so finding one
        // shows which result it belongs to.
        results[i].protocol = ProtocolAttachment{"Поверка №" + std::to_string(i) + " \"<&>\".pdf",
                                                 pdf + std::to_string(i)};
    }

    const std::vector<std::string> documents = UploadDocuments(results);

    ASSERT_EQ(documents.size(), 2u) << "two protocols of 2 MB fill a file";
    for (const std::string& document : documents) {
        EXPECT_LE(document.size(), kUploadFileLimit);
    }
    EXPECT_EQ(Count(documents[0], "<gost:protocol "), 2u);
    EXPECT_NE(documents[0].find("<gost:protocol gost:mimetype=\"application/pdf\" "
                                "gost:filename=\"Поверка №1 &quot;&lt;&amp;&gt;&quot;.pdf\">"),
              std::string::npos);
    EXPECT_NE(documents[1].find(Base64(pdf + "2")), std::string::npos);
    // The returned paths are not needed; the validity check happens inside the helper.
    WriteAndCheck(documents);
}

TEST_F(UploadFile, AResultTooLargeForAnyFileIsRefused) {
    const RegistryResult results[] = {Result("periodic_all_pass")};
    try {
        // The limit of 1000 bytes replaces the default one, so that an ordinary result is already
        // too large. Results are counted from 1 in the message.
        UploadDocuments(results, 1000);
        ADD_FAILURE() << "accepted";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "result 1 alone is larger than 1000 bytes");
    }
}

}  // namespace
}  // namespace tesmar
