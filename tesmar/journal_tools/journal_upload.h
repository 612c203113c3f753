#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/registry_batch.h"
#include "tesmar/registry/upload_file.h"
#include "tesmar/registry/verification_values.h"

namespace tesmar {

// Which journal entries go into an upload and what the command line adds to them.
struct JournalUploadRequest {
    JournalFilter filter;
    // When given, only these entries (of those the filter selects): a window's selection.
    std::vector<std::string> ids = {};
    // Entries confirmed as sent, and entries held by an upload that is neither confirmed nor
    // withdrawn, are written again only when this is set.
    bool resendConfirmed = false;
    ValuesBySerial values;  // stickers and pressures by serial number (an entry's sticker first)
    RunValues run;          // the pressure for every entry without one
    std::filesystem::path output;
    std::string today;  // YYYY-MM-DD, the date the entries are marked with
    // When given, each result carries its final protocol printed from the entry's record as PDF.
    PdfRenderer attachProtocol = {};
    // The computer that writes the files: an upload's path is its own, so only its uploads are
    // looked for on its disk.
    std::string bench = ThisBench().bench;
    std::size_t fileLimit = kUploadFileLimit;
};

// An upload that holds entries the run selected and did not write again.
struct HeldUpload {
    std::string id;  // empty for entries marked before uploads were recorded
    std::string file;
    std::string writtenOn;
    std::size_t entries = 0;
};

// What an upload from the journal did.
struct JournalUploadReport {
    std::vector<std::filesystem::path> written;
    std::vector<std::string> uploads;  // the id of each file written, in the same order
    std::size_t withoutResult = 0;     // entries selected without a verdict: nothing to publish
    std::vector<HeldUpload> held;
    // Uploads of this bench recorded by a run cut short before their files were published:
    // withdrawn, so their entries were taken again.
    std::vector<Upload> neverAppeared;
};

// Writes the upload file(s) of the selected entries, as the registry tool does for record files.
// Owner and metrologist come from the entry where it has them, else from the lab settings.
//
// First, each upload of this bench that an earlier run recorded but never saw published is
// settled: its file there with the recorded bytes is taken as published; otherwise the upload is
// withdrawn and its entries are selectable again. Entries held by an upload that is neither
// confirmed nor withdrawn are left out (named in `held`) unless `resendConfirmed`. The files'
// uploads are recorded in the journal, all in one transaction, before any file is published; each
// file is then written whole and noted as published.
//
// Nothing is written when no entry is selected, when any is refused (a RegistryError naming each
// entry and field), when upload files of an earlier run would be left beside the new ones, or
// when a file to be replaced still holds an upload that is neither confirmed nor withdrawn.
JournalUploadReport WriteUploadFromJournal(Journal& journal, const LabSettings& lab,
                                           const JournalUploadRequest& request);

// Each upload of this bench that an earlier run recorded but did not see published: one whose file
// is there with the recorded bytes is noted as published; any other never appeared, so nobody
// can have uploaded it, and it is withdrawn (returned). WriteUploadFromJournal does this first.
std::vector<Upload> SettleUnfinishedUploads(Journal& journal, const std::string& bench);

// The uploads whose file had exactly the bytes `file` holds now. A RegistryError when it cannot
// be read.
std::vector<Upload> UploadsOfFile(const Journal& journal, const std::filesystem::path& file);

// Why an uploaded file confirms nothing.
enum class UploadFileProblem {
    NoSuchFile,  // there is no file there
    Unknown,     // no upload of this journal had exactly these bytes (changed since, say)
    Withdrawn,   // its upload was withdrawn: its entries went back to not sent
};
struct UploadFileRefusal {
    UploadFileProblem problem;
};

struct UploadConfirmation {
    Upload upload;
    bool alreadyConfirmed = false;
};

// The registry took the file that was uploaded: the upload(s) with exactly its bytes are
// confirmed, so exactly the entries the file carries become sent, whatever its name or folder.
// An UploadFileRefusal when the file confirms nothing; a RegistryError when it cannot be read.
std::vector<UploadConfirmation> ConfirmUploadFile(Journal& journal,
                                                  const std::filesystem::path& file);

}  // namespace tesmar
