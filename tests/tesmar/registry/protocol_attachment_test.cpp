/*
 * Checks which protocol PDF is attached to a registry result. Each test copies a golden record
 * into a temporary folder, optionally puts something under the matching PDF name, and calls
 * AttachedProtocol with a renderer that counts its calls. An existing PDF is used unchanged, a
 * missing one is rendered from the record, and anything unsuitable in its place is refused without
 * rendering.
 */
#include "tesmar/registry/protocol_attachment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tesmar/protocol/protocol_document.h"
#include "tesmar/registry/registry_error.h"
#include "tests/tesmar/protocol/golden_files.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::GoldenPath;
using testing::ReadBytes;

class AttachedProtocolTest : public ::testing::Test {
protected:
    // A record file in the test's folder, as the wizard leaves it beside its protocol.
    std::filesystem::path CopyRecord(const std::string& name) {
        const std::filesystem::path record = folder.path() / (name + ".json");
        std::filesystem::copy_file(GoldenPath(name + ".json"), record);
        return record;
    }

    // Stands for the printer: what it was given, marked.
    PdfRenderer render = [this](std::string_view html) {
        // The count lets a test tell a protocol that was rendered from one that was read from
        // disk.
        ++renders;
        return "%PDF " + std::string(html);
    };
    int renders = 0;
    testing::TempFolder folder;
};

TEST_F(AttachedProtocolTest, ThePdfBesideTheRecordIsTakenAsItIs) {
    const std::filesystem::path record = CopyRecord("periodic_all_pass");
    // The explicit length carries the NUL in the middle, and with it the byte FF, neither of which
    // would survive handling as a C string or as UTF-8 text. Binary mode below keeps the line
    // break unchanged.
    const std::string pdf = std::string("%PDF-1.4\n\0\xFF binary", 19);
    std::ofstream(folder.path() / "periodic_all_pass.pdf", std::ios::binary) << pdf;

    const ProtocolAttachment attached = AttachedProtocol(record, LoadRecordFile(record), render);

    EXPECT_EQ(attached, (ProtocolAttachment{"periodic_all_pass.pdf", pdf}));
    EXPECT_EQ(renders, 0);
}

// Printed from the record, the protocol is the final one with the record's own tolerances (a
// primary verification's are 80 %: the frequency's 0.02 Hz shows as 0.016).
TEST_F(AttachedProtocolTest, WithoutAPdfTheFinalProtocolIsPrintedFromTheRecord) {
    const std::filesystem::path record = CopyRecord("primary_all_manual");

    const ProtocolAttachment attached = AttachedProtocol(record, LoadRecordFile(record), render);

    // The name is built from the record's serial number and local time, not from the name of the
    // record file.
    EXPECT_EQ(attached.fileName, "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.pdf");
    EXPECT_NE(attached.pdf.find("± 0.016"), std::string::npos);
    EXPECT_EQ(attached.pdf.find("± 0.020"), std::string::npos);
    const RecordFile file = LoadRecordFile(record);
    // The renderer only adds a prefix, so this equality shows that it received exactly the final
    // protocol's HTML.
    EXPECT_EQ(attached.pdf, "%PDF " + ProtocolDocument({file.record, file.steps, file.states},
                                                       ProtocolForm::Final, file.localTime));
    EXPECT_EQ(renders, 1);
}

TEST_F(AttachedProtocolTest, AFileBesideThatIsNoPdfIsRefused) {
    const std::filesystem::path record = CopyRecord("periodic_all_pass");
    const std::filesystem::path beside = folder.path() / "periodic_all_pass.pdf";
    for (const bool folderInTheWay : {true, false}) {
        // Does nothing in the first round; in the second it removes the directory, which would
        // otherwise prevent the file from being created.
        std::filesystem::remove_all(beside);
        if (folderInTheWay) {
            std::filesystem::create_directory(beside);
        } else {
            std::ofstream(beside) << "<html>";
        }
        try {
            AttachedProtocol(record, LoadRecordFile(record), render);
            ADD_FAILURE() << "accepted";
        } catch (const RegistryError& e) {
            // A directory fails on reading, while a readable file fails on its content, so the two
            // messages differ.
            EXPECT_EQ(std::string(e.what()),
                      folderInTheWay ? beside.string() + ": cannot be read"
                                     : "protocol: " + beside.string() + " is not a PDF");
        }
    }
    // An unsuitable file must not be silently replaced by a freshly rendered protocol.
    EXPECT_EQ(renders, 0);
}

}  // namespace
}  // namespace tesmar
