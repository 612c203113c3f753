/*
 * Builds registry upload files from journal entries and keeps the journal in step with the disk.
 * WriteUploadFromJournal settles what cut-short runs left, has Select turn entries into results,
 * splits these into documents, records one upload per document, and only then writes the files and
 * marks each as written. ConfirmUploadFile later finds uploads by the hash of a file's bytes.
 * SettleUnfinishedUploads uses the same hash to decide whether a Recorded upload becomes Written
 * or Withdrawn. The order record, write, mark must hold, because settling relies on it.
 */
#include "tesmar/journal_tools/journal_upload.h"

#include <map>
#include <set>
#include <utility>

#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/registry/protocol_attachment.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/stale_upload_files.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {

namespace {

// The two vectors run in parallel: ids[i] is the entry that results[i] was made from.
// WriteUploadFromJournal relies on this when it hands each document its ids.
struct Selected {
    std::vector<std::string> ids;
    std::vector<RegistryResult> results;
};

// How a refused entry is named to the person who has to find it.
std::string EntryName(const JournalEntry& entry) {
    return "entry " + entry.id.substr(0, 12) + " (" + SerialText(entry.serialNumber) + " of " +
           MomentText(entry.verifiedAt) + ")";
}

RegistryResult ResultOf(const JournalEntry& entry, const LabSettings& lab,
                        const JournalUploadRequest& request) {
    LabSettings own = lab;
    own.metrologist = entry.metrologist ? entry.metrologist : lab.metrologist;
    own.owner = entry.owner ? entry.owner : lab.owner;
    VerificationValues given;
    if (const auto it = request.values.find(entry.serialNumber); it != request.values.end()) {
        given = it->second;
    }
    // The entry's own sticker beats the one given for its serial number, while a pressure given
    // for the serial number beats the run's. With 101 given for serial number 123 and 99 for the
    // run, entry 00123 gets 101 and entries without a value of their own get 99.
    given.sticker = entry.sticker ? entry.sticker : given.sticker;
    given.pressure = given.pressure ? given.pressure : request.run.pressure;
    const RecordFile record = ParseRecordFile(entry.record);
    RegistryResult result = MakeRegistryResult(record, own, given);
    if (request.attachProtocol) {
        result.protocol = PrintedProtocol(record, request.attachProtocol);
    }
    return result;
}

// The bytes of a file, or nothing when it is not there or cannot be read.
std::optional<std::string> FileBytes(const std::filesystem::path& file) {
    try {
        return ReadTextFile(file);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

Selected Select(const Journal& journal, const LabSettings& lab, const JournalUploadRequest& request,
                JournalUploadReport& report) {
    Selected selected;
    std::string refused;
    std::map<std::string, std::string> stickers;
    std::map<std::string, HeldUpload> held;  // by upload id, or by file and day before ids
    const std::set<std::string> chosen(request.ids.begin(), request.ids.end());
    for (const JournalEntry& listed : journal.Find(request.filter)) {
        if (!chosen.empty() && !chosen.contains(listed.id)) {
            continue;
        }
        if (listed.registry.state == RegistryState::ConfirmedSent && !request.resendConfirmed) {
            continue;
        }
        if (listed.registry.state == RegistryState::InUploadFile && !request.resendConfirmed) {
            const RegistryStatus& status = listed.registry;
            // Entries are grouped so that an upload is reported once with a count: three entries
            // of one upload give a single HeldUpload with entries at 3. Without an upload id, the
            // file and date joined by a line break serve as the key.
            HeldUpload& upload =
                held[status.uploadId.empty() ? status.uploadFile + "\n" + status.uploadDate
                                             : status.uploadId];
            upload.id = status.uploadId;
            upload.file = status.uploadFile;
            upload.writtenOn = status.uploadDate;
            ++upload.entries;
            continue;
        }
        if (listed.verdict == Verdict::NoResult) {
            ++report.withoutResult;
            continue;
        }
        // The listed entry is enough for the checks above, but the result is built from the
        // record, so the whole entry is fetched here.
        const std::optional<JournalEntry> entry = journal.Get(listed.id);
        if (!entry) {
            continue;  // cannot happen: entries are never deleted
        }
        try {
            RegistryResult result = ResultOf(*entry, lab, request);
            // Only passed results compete for stickers. When two carry the same one, the first
            // keeps it and the second is refused with a message naming the first; the error is
            // caught just below and joins the other refusals.
            if (result.passed) {
                if (const auto [it, added] = stickers.emplace(result.sticker, EntryName(*entry));
                    !added) {
                    throw RegistryError("sticker: " + result.sticker + " is also given to " +
                                        it->second);
                }
            }
            selected.ids.push_back(entry->id);
            selected.results.push_back(std::move(result));
        } catch (const RecordFileError& e) {
            refused += EntryName(*entry) + ": " + e.what() + "\n";
        } catch (const RegistryError& e) {
            refused += EntryName(*entry) + ": " + e.what() + "\n";
        }
    }
    // Refusals are gathered over the whole loop and thrown together, so that one run shows every
    // entry to correct; a single one is enough to stop the upload.
    if (!refused.empty()) {
        refused.pop_back();
        throw RegistryError("nothing written:\n" + refused);
    }
    for (auto& [key, upload] : held) {
        report.held.push_back(std::move(upload));
    }
    return selected;
}

// The results each document holds, in order (UploadDocuments keeps the results' order).
std::size_t ResultsIn(const std::string& document) {
    // The tag is matched exactly as spelled here, so it has to agree with what UploadDocuments
    // writes; a wrong count would shift ids to the wrong document.
    constexpr std::string_view kResult = "<gost:result>";
    std::size_t count = 0;
    for (std::size_t at = document.find(kResult); at != std::string::npos;
         at = document.find(kResult, at + kResult.size())) {
        ++count;
    }
    return count;
}

// A file about to be replaced that holds an upload neither confirmed nor withdrawn: replaced,
// that upload could no longer be confirmed with its own file.
void RefuseToReplacePendingUploads(const Journal& journal,
                                   const std::vector<std::filesystem::path>& names) {
    for (const std::filesystem::path& name : names) {
        for (const Upload& upload : UploadsOfFile(journal, name)) {
            if (upload.state == UploadState::Recorded || upload.state == UploadState::Written) {
                throw RegistryError(
                    "nothing written: " + name.string() + " holds upload " + upload.id + " (" +
                    std::to_string(upload.entries.size()) +
                    (upload.entries.size() == 1 ? " result of " : " results of ") +
                    upload.writtenOn +
                    "), neither confirmed nor withdrawn: confirm it (tesmar-journal confirm "
                    "--upload FILE) or withdraw it (tesmar-journal unconfirm --upload FILE) "
                    "first, or write to another file");
            }
        }
    }
}

// SettleUnfinishedUploads reads the recorded path back, perhaps from another working directory, so
// a relative one would not do. lexically_normal works on the text alone, turning "/a/b/../c" into
// "/a/c". A path that cannot be made absolute is kept as given.
std::filesystem::path Absolute(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute.lexically_normal();
}

}  // namespace

std::vector<Upload> SettleUnfinishedUploads(Journal& journal, const std::string& bench) {
    std::vector<Upload> neverAppeared;
    for (const Upload& upload : journal.Uploads(std::nullopt, UploadState::Recorded)) {
        if (upload.bench != bench) {
            continue;  // its path is another computer's
        }
        const std::optional<std::string> bytes = FileBytes(upload.file);
        try {
            // The hash decides, not mere presence: if the run stopped between recording and
            // writing, an older file may still sit at this path.
            if (bytes && ContentHash(*bytes) == upload.sha256) {
                journal.MarkUploadWritten(upload.id);
            } else {
                journal.WithdrawUpload(upload.id);
                neverAppeared.push_back(upload);
            }
        } catch (const JournalError& e) {
            if (e.code() == JournalErrorCode::Unreachable) {
                throw;
            }
            // Settled meanwhile by another run.
        }
    }
    return neverAppeared;
}

std::vector<Upload> UploadsOfFile(const Journal& journal, const std::filesystem::path& file) {
    const std::optional<std::string> bytes = FileBytes(file);
    if (!bytes) {
        // FileBytes does not tell a missing file from an unreadable one, so existence is asked
        // separately: a missing file has no uploads, while one that exists but cannot be read is
        // an error.
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            return {};
        }
        throw RegistryError(file.string() + ": cannot be read");
    }
    return journal.Uploads(ContentHash(*bytes));
}

JournalUploadReport WriteUploadFromJournal(Journal& journal, const LabSettings& lab,
                                           const JournalUploadRequest& request) {
    JournalUploadReport report;
    // Has to run before Select, which would otherwise leave these entries out as held.
    report.neverAppeared = SettleUnfinishedUploads(journal, request.bench);
    const Selected selected = Select(journal, lab, request, report);
    if (selected.results.empty()) {
        return report;
    }
    // From here to RecordUploads each check may refuse by throwing; until then no new upload is
    // recorded and no file is touched.
    const std::vector<std::string> documents = UploadDocuments(selected.results, request.fileLimit);
    CheckUploadDocuments(documents, request.output);
    if (const auto stale = StaleUploadFiles(request.output, documents.size()); !stale.empty()) {
        std::string message =
            "nothing written: upload files of an earlier run would be left beside the new ones; "
            "upload or remove them first:";
        for (const std::filesystem::path& file : stale) {
            message += "\n  " + file.string();
        }
        throw RegistryError(message);
    }
    const std::vector<std::filesystem::path> names =
        UploadFileNames(request.output, documents.size());
    RefuseToReplacePendingUploads(journal, names);

    // Recorded first, all parts in one transaction: a file is never published without the
    // journal knowing which entries it carries.
    std::vector<NewUpload> uploads;
    // Hands out the ids in slices: with five ids and documents holding 3 and 2 results, the first
    // document gets ids 0 to 2 and the second gets ids 3 and 4.
    auto first = selected.ids.begin();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const auto last = first + static_cast<std::ptrdiff_t>(ResultsIn(documents[i]));
        uploads.push_back({Absolute(names[i]).string(), ContentHash(documents[i]), {first, last}});
        first = last;
    }
    std::vector<std::string> ids;
    try {
        ids = journal.RecordUploads(uploads, request.today, request.bench, request.resendConfirmed);
    } catch (const JournalError& e) {
        throw RegistryError(std::string("nothing written: ") + e.what());
    }

    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::error_code error;
        if (!ReplaceFileContents(names[i], documents[i], error)) {
            // The uploads whose files did not appear go back; what is left of them the next
            // run settles.
            for (std::size_t rest = i; rest < ids.size(); ++rest) {
                try {
                    journal.WithdrawUpload(ids[rest]);
                } catch (const JournalError&) {
                }
            }
            std::string message =
                names[i].string() + ": cannot be written (" + FileErrorText(error) + ")";
            // Empty only when the first file failed, because each earlier pass either added its
            // name or threw.
            if (report.written.empty()) {
                throw RegistryError("nothing written: " + message);
            }
            message += "; written before it (upload them):";
            for (const std::filesystem::path& done : report.written) {
                message += " " + done.string();
            }
            throw RegistryError(message);
        }
        try {
            journal.MarkUploadWritten(ids[i]);
        } catch (const JournalError& e) {
            if (e.code() != JournalErrorCode::Unreachable) {
                throw RegistryError(names[i].string() + ": written, but its upload " + ids[i] +
                                    " was withdrawn meanwhile: do not upload it (" + e.what() +
                                    ")");
            }
            // The file is there with the recorded bytes: the next run notes it as published.
        }
        report.written.push_back(names[i]);
        report.uploads.push_back(ids[i]);
    }
    return report;
}

std::vector<UploadConfirmation> ConfirmUploadFile(Journal& journal,
                                                  const std::filesystem::path& file) {
    std::error_code error;
    // Asked first because UploadsOfFile returns an empty list for a missing file too, which would
    // then be reported as Unknown.
    if (!std::filesystem::is_regular_file(file, error)) {
        throw UploadFileRefusal{UploadFileProblem::NoSuchFile};
    }
    const std::vector<Upload> uploads = UploadsOfFile(journal, file);
    if (uploads.empty()) {
        throw UploadFileRefusal{UploadFileProblem::Unknown};
    }
    std::vector<UploadConfirmation> done;
    // More than one upload can have the same bytes, so withdrawn ones are passed over, and the
    // file is refused only when nothing else is left.
    for (const Upload& upload : uploads) {
        if (upload.state == UploadState::Withdrawn) {
            continue;
        }
        if (upload.state != UploadState::Confirmed) {
            journal.ConfirmUpload(upload.id);
        }
        // The upload was read before ConfirmUpload ran, so its state tells whether an earlier call
        // had already confirmed it; confirming the same file twice is therefore no error.
        done.push_back({upload, upload.state == UploadState::Confirmed});
    }
    if (done.empty()) {
        throw UploadFileRefusal{UploadFileProblem::Withdrawn};
    }
    return done;
}

}  // namespace tesmar
