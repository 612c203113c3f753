#pragma once

#include <filesystem>
#include <string>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {

// A result's protocol as the upload file carries it: a PDF and its file name.
struct ProtocolAttachment {
    std::string fileName;
    std::string pdf;

    bool operator==(const ProtocolAttachment&) const = default;
};

// The protocol of a record: the PDF kept beside the record file (the same name with ".pdf", as
// the wizard writes it) when there is one, else the final protocol printed from the record by
// `render` and named as the wizard would name it. A file beside the record that cannot be read
// or is no PDF is a RegistryError.
// The final protocol of a record printed by `render`, named as the wizard names it.
ProtocolAttachment PrintedProtocol(const RecordFile& file, const PdfRenderer& render);

ProtocolAttachment AttachedProtocol(const std::filesystem::path& record, const RecordFile& file,
                                    const PdfRenderer& render);

}  // namespace tesmar
