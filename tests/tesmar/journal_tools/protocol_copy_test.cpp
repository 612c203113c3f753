/*
 * Runs OpenProtocolCopy over a table of stored names and checks, for each, the returned path, the
 * path handed to the opener and the bytes on disk.
 */
#include "tesmar/journal_tools/protocol_copy.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"

namespace tesmar {
namespace {

// The protocol's name comes from a journal other benches write: whatever it says, the copy stays
// in its own temporary folder.
TEST(OpenProtocolCopy, WritesTheProtocolIntoAFolderOfItsOwnUnderItsIssuedName) {
    // Directory parts of a name are dropped, so "../../outside.htm" becomes "outside.htm"; ".."
    // leaves no usable file name and falls back to "protocol.htm".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Поверка ВМ7.14 Зав№1 от 01_02_2026 0900.htm",
         "Поверка ВМ7.14 Зав№1 от 01_02_2026 0900.htm"},
        {"../../outside.htm", "outside.htm"},
        {"/etc/passwd", "passwd"},
        {"..", "protocol.htm"},
        {"", "protocol.htm"},
    };
    for (const auto& c : cases) {
        testing::RecordingOpener opener;
        JournalEntry entry;
        entry.protocolName = c.name;
        // The high bytes are not valid UTF-8, so a copy that re-encoded the text would fail the
        // byte comparison below.
        entry.protocol = "<html>\xcf\xee\xe2\xe5\xf0\xea\xe0</html>";

        const auto copy = OpenProtocolCopy(entry, opener);

        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(opener.opened, std::vector{*copy});
        EXPECT_EQ(copy->filename(), c.file);
        EXPECT_TRUE(copy->parent_path().filename().string().starts_with("tesmar-protocol-"));
        EXPECT_EQ(copy->parent_path().parent_path(), std::filesystem::temp_directory_path());
        EXPECT_EQ(testing::ReadBytes(*copy), entry.protocol);
        std::filesystem::remove_all(copy->parent_path());
    }
}

}  // namespace
}  // namespace tesmar
