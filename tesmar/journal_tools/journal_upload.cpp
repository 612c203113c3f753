#include "tesmar/journal_tools/journal_upload.h"

#include <map>

#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/stale_upload_files.h"
#include "tesmar/registry/upload_file.h"

namespace tesmar {

namespace {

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
    given.sticker = entry.sticker ? entry.sticker : given.sticker;
    given.pressure = given.pressure ? given.pressure : request.run.pressure;
    const RecordFile record = ParseRecordFile(entry.record);
    RegistryResult result = MakeRegistryResult(record, own, given);
    if (request.attachProtocol) {
        result.protocol = PrintedProtocol(record, request.attachProtocol);
    }
    return result;
}

Selected Select(const Journal& journal, const LabSettings& lab, const JournalUploadRequest& request,
                JournalUploadReport& report) {
    Selected selected;
    std::string refused;
    std::map<std::string, std::string> stickers;
    for (const JournalEntry& listed : journal.Find(request.filter)) {
        if (listed.registry.state == RegistryState::ConfirmedSent && !request.resendConfirmed) {
            continue;
        }
        if (listed.verdict == Verdict::NoResult) {
            ++report.withoutResult;
            continue;
        }
        const std::optional<JournalEntry> entry = journal.Get(listed.id);
        if (!entry) {
            continue;  // cannot happen: entries are never deleted
        }
        try {
            RegistryResult result = ResultOf(*entry, lab, request);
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
    if (!refused.empty()) {
        refused.pop_back();
        throw RegistryError("nothing written:\n" + refused);
    }
    return selected;
}

// The results each document holds, in order (UploadDocuments keeps the results' order).
std::size_t ResultsIn(const std::string& document) {
    constexpr std::string_view kResult = "<gost:result>";
    std::size_t count = 0;
    for (std::size_t at = document.find(kResult); at != std::string::npos;
         at = document.find(kResult, at + kResult.size())) {
        ++count;
    }
    return count;
}

}  // namespace

JournalUploadReport WriteUploadFromJournal(Journal& journal, const LabSettings& lab,
                                           const JournalUploadRequest& request) {
    JournalUploadReport report;
    const Selected selected = Select(journal, lab, request, report);
    if (selected.results.empty()) {
        return report;
    }
    const std::vector<std::string> documents = UploadDocuments(selected.results);
    if (const auto stale = StaleUploadFiles(request.output, documents.size()); !stale.empty()) {
        std::string message =
            "nothing written: upload files of an earlier run would be left beside the new ones; "
            "upload or remove them first:";
        for (const std::filesystem::path& file : stale) {
            message += "\n  " + file.string();
        }
        throw RegistryError(message);
    }
    report.written = WriteUploadFiles(documents, request.output);
    auto first = selected.ids.begin();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const auto last = first + static_cast<std::ptrdiff_t>(ResultsIn(documents[i]));
        try {
            journal.MarkInUploadFile({first, last}, report.written[i].filename().string(),
                                     request.today);
        } catch (const JournalError& e) {
            // The entries stay not sent, so the next run writes them again.
            throw RegistryError(report.written[i].string() +
                                ": written, but its entries could not be marked in the journal "
                                "(do not upload it; run again): " +
                                e.what());
        }
        first = last;
    }
    return report;
}

}  // namespace tesmar
