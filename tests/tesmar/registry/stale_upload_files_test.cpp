/*
 * Checks which files of an earlier run are reported as left over beside a new upload. Real files
 * are laid out in a temporary folder and the returned paths are compared with the expected ones.
 * The cases rest on the naming of uploads: one document goes to upload.xml, several go to
 * upload-1.xml, upload-2.xml and so on.
 */
#include "tesmar/registry/stale_upload_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

// Which files of a folder count as left over from an earlier run, by what the folder holds and
// how many documents the new run writes.
TEST(StaleUploadFiles, AreTheEarlierFilesTheNewRunWouldNotReplace) {
    const struct {
        const char* what;
        std::vector<std::string> present;
        std::size_t count;
        std::vector<std::string> stale;
    } cases[] = {
        {"nothing before", {}, 1, {}},
        {"the same single file", {"upload.xml"}, 1, {}},
        {"parts of a split beside a single file",
         {"upload-1.xml", "upload-2.xml"},
         1,
         {"upload-1.xml", "upload-2.xml"}},
        {"a longer split beside a shorter one",
         {"upload-1.xml", "upload-2.xml", "upload-3.xml"},
         2,
         {"upload-3.xml"}},
        {"a single file beside a split", {"upload.xml", "upload-1.xml"}, 2, {"upload.xml"}},
        {"other files alone",
         {"upload-old.xml", "upload-1.txt", "uploads-1.xml", "upload-.xml", "other-1.xml"},
         1,
         {}},
        {"parts in name order",
         {"upload-10.xml", "upload-2.xml"},
         1,
         {"upload-10.xml", "upload-2.xml"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the files of one case cannot count as leftovers in the
        // next.
        const testing::TempFolder folder;
        for (const std::string& name : c.present) {
            std::ofstream(folder.path() / name) << "earlier";
        }
        std::vector<std::filesystem::path> expected;
        for (const std::string& name : c.stale) {
            expected.push_back(folder.path() / name);
        }
        // The order counts as well. Names are sorted as text, which puts upload-10.xml before
        // upload-2.xml.
        EXPECT_EQ(StaleUploadFiles(folder.path() / "upload.xml", c.count), expected) << c.what;
    }
}

// A folder that does not exist gives an empty list, not an exception.
TEST(StaleUploadFiles, AMissingFolderHoldsNone) {
    const testing::TempFolder folder;
    EXPECT_TRUE(StaleUploadFiles(folder.path() / "missing" / "upload.xml", 2).empty());
}

}  // namespace
}  // namespace tesmar
