/*
 * Supplies the protocol PDF for one record, from the file beside the record if there is one,
 * otherwise by building the HTML and passing it to the renderer.
 */
#include "tesmar/registry/protocol_attachment.h"

#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {

ProtocolAttachment PrintedProtocol(const RecordFile& file, const PdfRenderer& render) {
    const std::string html = ProtocolDocument({file.record, file.steps, file.states},
                                              ProtocolForm::Final, file.localTime);
    // Nothing is opened or written under this name; it only supplies the attachment's file name.
    const std::filesystem::path name =
        FinalProtocolFileName(file.record.serialNumber, file.localTime);
    return {PdfFileBeside(name).string(), render(html)};
}

ProtocolAttachment AttachedProtocol(const std::filesystem::path& record, const RecordFile& file,
                                    const PdfRenderer& render) {
    const std::filesystem::path beside = PdfFileBeside(record);
    std::error_code unreachable;  // reading it then says what is wrong
    // A file that is simply absent leaves the error code clear and leads to printing. Any other
    // failure goes on to the read, so an unreachable PDF is not silently replaced by a printed
    // one.
    if (std::filesystem::exists(beside, unreachable) || unreachable) {
        std::string pdf = ReadTextFile(beside);
        // Only the leading signature is tested, not the rest of the PDF.
        if (!pdf.starts_with("%PDF-")) {
            throw RegistryError("protocol: " + beside.string() + " is not a PDF");
        }
        return {beside.filename().string(), std::move(pdf)};
    }
    return PrintedProtocol(file, render);
}

}  // namespace tesmar
