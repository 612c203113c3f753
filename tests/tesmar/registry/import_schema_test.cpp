/*
 * Exercises the import schema built into the program, first against its source file and then
 * against documents. One valid document serves as the base, and Replaced derives each broken
 * variant from it by a single text change. The last test goes through WriteUploadFiles to show
 * that the schema check guards a whole batch.
 */
#include "tesmar/registry/import_schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tesmar/registry/registry_batch.h"
#include "tesmar/registry/registry_error.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::ReadBytes;

// A made-up result that the schema accepts; the cases below break it one way each.
constexpr const char* kValid = R"(<?xml version="1.0" encoding="utf-8"?>
<gost:application xmlns:gost="urn://fgis-arshin.gost.ru/module-verifications/import/2020-06-19">
  <gost:result>
    <gost:miInfo><gost:singleMI><gost:mitypeNumber>99999-99</gost:mitypeNumber>
      <gost:manufactureNum>00042</gost:manufactureNum><gost:modification>М</gost:modification>
    </gost:singleMI></gost:miInfo>
    <gost:signCipher>ЯЯЯ</gost:signCipher>
    <gost:vrfDate>2025-03-14</gost:vrfDate>
    <gost:type>2</gost:type>
    <gost:calibration>false</gost:calibration>
    <gost:inapplicable><gost:reasons>Не пройдена проверка: внешний осмотр</gost:reasons></gost:inapplicable>
    <gost:docTitle>МП</gost:docTitle>
    <gost:means><gost:mieta><gost:number>1</gost:number></gost:mieta></gost:means>
    <gost:conditions><gost:temperature>21 °C</gost:temperature><gost:pressure>99,8 кПа</gost:pressure><gost:hymidity>45 %</gost:hymidity></gost:conditions>
  </gost:result>
</gost:application>
)";

// Changes the first occurrence only. If the text is not found, std::string::replace throws
// std::out_of_range, so a case that no longer matches the document fails instead of testing the
// unchanged text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(ImportSchema, IsTheCarriedFileByteForByte) {
    EXPECT_EQ(ImportSchemaText(), ReadBytes(TESMAR_IMPORT_SCHEMA));
}

TEST(ImportSchema, AcceptsAValidDocumentAndReportsWhatIsWrongWithOthers) {
    EXPECT_EQ(ImportSchemaProblems(kValid), std::vector<std::string>{});

    const struct {
        std::string document;
        std::string problem;  // the start of the first problem reported
    } cases[] = {
        {Replaced(kValid, "<gost:signCipher>ЯЯЯ", "<gost:signCipher>YAA"), "line 7: Element"},
        {Replaced(kValid, "2025-03-14", "14.03.2025"), "line 8: Element"},
        {Replaced(kValid, "<gost:docTitle>МП</gost:docTitle>", ""), "line 13: Element"},
        {Replaced(kValid, "</gost:application>", ""), "not well-formed XML"},
        {"", "not well-formed XML"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> problems = ImportSchemaProblems(c.document);
        // Stops before problems[0] would read from an empty vector.
        ASSERT_FALSE(problems.empty()) << c.problem;
        EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
    }
}

// A document the schema refuses stops the whole run before any file is touched.
TEST(ImportSchema, NothingIsWrittenWhenAnyDocumentIsRefused) {
    testing::TempFolder folder;
    const auto output = folder.path() / "upload.xml";
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the writer runs.
    std::ofstream(folder.path() / "upload-1.xml") << "earlier";

    try {
        // The valid document comes first: a writer that checked and wrote one document at a time
        // would already have replaced upload-1.xml before refusing the second.
        WriteUploadFiles({kValid, Replaced(kValid, "2025-03-14", "14.03.2025")}, output);
        ADD_FAILURE() << "written";
    } catch (const RegistryError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(
            "nothing written: " + (folder.path() / "upload-2.xml").string() +
            ": the import schema refuses it:\n  line 8: Element"))
            << e.what();
    }
    EXPECT_EQ(ReadBytes(folder.path() / "upload-1.xml"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "upload-2.xml"));
}

}  // namespace
}  // namespace tesmar
