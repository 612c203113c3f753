#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/registry_result.h"
#include "tesmar/registry/verification_values.h"

namespace tesmar {

// Per-verification values given for the whole run (on the command line). The values file's entry
// for a recorder comes first, then these, then the lab's default pressure.
struct RunValues {
    std::optional<std::string> sticker;  // only for a run of one record
    std::optional<std::string> pressure;
};

// The results of the record files, in their order. Every record is checked; when any is
// refused, the RegistryError lists every refused record, one line each, as "FILE: field: problem".
// A sticker number given to two passed results is refused too. Given a renderer, each result
// carries its protocol (AttachedProtocol).
std::vector<RegistryResult> BatchResults(const std::vector<std::filesystem::path>& records,
                                         const LabSettings& lab, const ValuesBySerial& values,
                                         const RunValues& run,
                                         const PdfRenderer& attachProtocol = {});

// Where the documents go: `output` itself for one, "NAME-1.xml", "NAME-2.xml" ... beside it for
// a batch split into several.
std::vector<std::filesystem::path> UploadFileNames(const std::filesystem::path& output,
                                                   std::size_t count);

// Checks every document against the import schema; a RegistryError ("nothing written: ...")
// names the first one it refuses and every problem in it.
void CheckUploadDocuments(const std::vector<std::string>& documents,
                          const std::filesystem::path& output);

// Checks every document against the import schema before anything is written, then writes each
// whole or not at all. Returns the files written. A document the schema refuses, or a file that
// cannot be written, is a RegistryError that says whether any file was written, and which.
std::vector<std::filesystem::path> WriteUploadFiles(const std::vector<std::string>& documents,
                                                    const std::filesystem::path& output);

}  // namespace tesmar
