/*
 * Runs a batch from record files to upload files on disk. BatchResults loads each record, fills in
 * its values and gathers either results or refusals. For the documents made from them,
 * WriteUploadFiles first has CheckUploadDocuments test the whole set against the schema, then
 * replaces the files one by one. Both take their names from UploadFileNames, so an error names the
 * same file that would be written.
 */
#include "tesmar/registry/registry_batch.h"

#include <map>

#include "tesmar/protocol/protocol_file.h"
#include "tesmar/registry/import_schema.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {

std::vector<RegistryResult> BatchResults(const std::vector<std::filesystem::path>& records,
                                         const LabSettings& lab, const ValuesBySerial& values,
                                         const RunValues& run, const PdfRenderer& attachProtocol) {
    std::vector<RegistryResult> results;
    std::string refused;
    std::map<std::string, std::filesystem::path> stickers;
    for (const std::filesystem::path& path : records) {
        // The try block covers one record, so a refusal is noted and the loop goes on to the next.
        // Exceptions of other types leave the function at once.
        try {
            const RecordFile file = LoadRecordFile(path);
            VerificationValues given;
            if (const auto it = values.find(file.record.serialNumber); it != values.end()) {
                given = it->second;
            }
            // Each value falls back separately: an entry with a pressure but no sticker keeps its
            // pressure and takes the run's sticker.
            given.sticker = given.sticker ? given.sticker : run.sticker;
            given.pressure = given.pressure ? given.pressure : run.pressure;
            RegistryResult result = MakeRegistryResult(file, lab, given);
            // MakeRegistryResult sets no sticker on a failed result, so without this test two
            // failed records would clash with each other.
            if (result.passed) {
                if (const auto [it, added] = stickers.emplace(result.sticker, path); !added) {
                    throw RegistryError("sticker: " + result.sticker + " is also given to " +
                                        it->second.string());
                }
            }
            // Comes after the other checks, so no protocol is rendered for a record they refuse. A
            // record refused here has already claimed its sticker, and a later one with the same
            // number is reported too.
            if (attachProtocol) {
                result.protocol = AttachedProtocol(path, file, attachProtocol);
            }
            results.push_back(std::move(result));
        } catch (const RecordFileError& e) {
            refused += path.string() + ": " + e.what() + "\n";
        } catch (const RegistryError& e) {
            refused += path.string() + ": " + e.what() + "\n";
        }
    }
    // One refusal discards the results of the whole batch; the last newline is dropped so the
    // message does not end in an empty line.
    if (!refused.empty()) {
        refused.pop_back();
        throw RegistryError(refused);
    }
    return results;
}

// For "up.xml" and a count of 2 this gives "up-1.xml" and "up-2.xml". The extension is the
// output's own, and a count of 0 gives an empty list.
std::vector<std::filesystem::path> UploadFileNames(const std::filesystem::path& output,
                                                   std::size_t count) {
    if (count == 1) {
        return {output};
    }
    std::vector<std::filesystem::path> names;
    for (std::size_t i = 1; i <= count; ++i) {
        std::filesystem::path name = output;
        name.replace_filename(output.stem().string() + "-" + std::to_string(i) +
                              output.extension().string());
        names.push_back(name);
    }
    return names;
}

void CheckUploadDocuments(const std::vector<std::string>& documents,
                          const std::filesystem::path& output) {
    const std::vector<std::filesystem::path> names = UploadFileNames(output, documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::vector<std::string> problems = ImportSchemaProblems(documents[i]);
        if (!problems.empty()) {
            std::string message =
                "nothing written: " + names[i].string() + ": the import schema refuses it:";
            for (const std::string& problem : problems) {
                message += "\n  " + problem;
            }
            throw RegistryError(message);
        }
    }
}

std::vector<std::filesystem::path> WriteUploadFiles(const std::vector<std::string>& documents,
                                                    const std::filesystem::path& output) {
    // Must stay ahead of the loop: a refusal found midway would leave part of the batch on disk.
    CheckUploadDocuments(documents, output);
    const std::vector<std::filesystem::path> names = UploadFileNames(output, documents.size());
    std::vector<std::filesystem::path> written;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (!ReplaceFileContents(names[i], documents[i])) {
            std::string message = names[i].string() + ": cannot be written";
            // Files replaced before the failure are not rolled back, so the message has to list
            // them.
            if (written.empty()) {
                throw RegistryError("nothing written: " + message);
            }
            message += "; written before it:";
            for (const std::filesystem::path& done : written) {
                message += " " + done.string();
            }
            throw RegistryError(message);
        }
        written.push_back(names[i]);
    }
    return written;
}

}  // namespace tesmar
