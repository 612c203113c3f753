#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tesmar/journal/journal.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/registry_batch.h"
#include "tesmar/registry/verification_values.h"

namespace tesmar {

// Which journal entries go into an upload and what the command line adds to them.
struct JournalUploadRequest {
    JournalFilter filter;
    // An entry confirmed as sent is written again only when this is set.
    bool resendConfirmed = false;
    ValuesBySerial values;  // stickers and pressures by serial number (an entry's sticker first)
    RunValues run;          // the pressure for every entry without one
    std::filesystem::path output;
    std::string today;  // YYYY-MM-DD, the date the entries are marked with
    // When given, each result carries its final protocol printed from the entry's record as PDF.
    PdfRenderer attachProtocol = {};
};

// What an upload from the journal did.
struct JournalUploadReport {
    std::vector<std::filesystem::path> written;
    std::size_t withoutResult = 0;  // entries selected without a verdict: nothing to publish
};

// Writes the upload file(s) of the selected entries, as the registry tool does for record files,
// then marks each entry "in upload file F" (F the file's name, of `today`). Owner and metrologist
// come from the entry where it has them, else from the lab settings. Nothing is written when no
// entry is selected, when any is refused (a RegistryError naming each entry and field), or when
// upload files of an earlier run would be left beside the new ones (named in the RegistryError).
JournalUploadReport WriteUploadFromJournal(Journal& journal, const LabSettings& lab,
                                           const JournalUploadRequest& request);

}  // namespace tesmar
