/*
 * Keeps journal entries on disk as CBOR files until a journal holds them. Put encodes an entry
 * into a file named by its id, WaitingFiles finds such files again by their extension, and Read
 * decodes one together with the refusal note beside it. List returns what Read gives, while
 * Deliver offers the readable entries to a journal and deletes the files of those it takes. The
 * queue's state in memory is the folder path alone, so Waiting, List and Deliver look at the disk
 * afresh. Encoded and Decoded must agree on keys and number order.
 */
#include "tesmar/journal/journal_queue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tesmar/protocol/protocol_file.h"

namespace tesmar {
namespace {

// Put writes this extension and WaitingFiles selects by it, so a changed value would leave entries
// already on disk unnoticed.
constexpr const char* kExtension = ".entry";
// Beside an entry the journal refused: why, in the journal's words.
constexpr const char* kRefusalExtension = ".refused";

nlohmann::json::binary_t Binary(std::string_view bytes) {
    return nlohmann::json::binary_t(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// get_binary throws a json exception when the value is of another type, which Read turns into an
// unreadable entry.
std::string Text(const nlohmann::json& value) {
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

// CBOR keeps the protocol's Windows-1251 bytes as they are.
std::vector<std::uint8_t> Encoded(const NewJournalEntry& entry, const std::string& journal) {
    const LocalTime& t = entry.verifiedAt;
    // The moment is an array read back by index: 2024-03-05 14:07:09 is stored as [2024, 3, 5, 14,
    // 7, 9]. The enums are stored as their numbers, so renumbering them would change what files
    // already waiting mean.
    nlohmann::json json = {
        {"record", Binary(entry.record)},
        {"protocol", Binary(entry.protocol)},
        {"protocol_name", Binary(entry.protocolName)},
        {"serial_number", entry.serialNumber},
        {"kind", static_cast<int>(entry.kind)},
        {"verified_at", {t.year, t.month, t.day, t.hour, t.minute, t.second}},
        {"verdict", static_cast<int>(entry.verdict)},
        {"bench", Binary(entry.bench)},
        {"logged_in_as", Binary(entry.loggedInAs)},
        {"replaces", entry.replaces ? nlohmann::json(*entry.replaces) : nlohmann::json()},
        {"journal", Binary(journal)},
    };
    // Both keys are written or neither, as Decoded tests for run_id alone and then requires
    // run_position.
    if (entry.run) {
        json["run_id"] = entry.run->runId;
        json["run_position"] = entry.run->position;
    }
    return nlohmann::json::to_cbor(json);
}

// The entry and the journal it is meant for (empty in a file queued before entries noted it).
std::pair<NewJournalEntry, std::string> Decoded(const std::string& bytes) {
    // Truncated bytes, and a key missing under at(), throw json exceptions that Read catches.
    const nlohmann::json json = nlohmann::json::from_cbor(bytes);
    NewJournalEntry entry;
    entry.record = Text(json.at("record"));
    entry.protocol = Text(json.at("protocol"));
    entry.protocolName = Text(json.at("protocol_name"));
    entry.serialNumber = json.at("serial_number").get<int>();
    entry.kind = static_cast<VerificationKind>(json.at("kind").get<int>());
    const auto& t = json.at("verified_at");
    entry.verifiedAt = {t.at(0).get<int>(), t.at(1).get<int>(), t.at(2).get<int>(),
                        t.at(3).get<int>(), t.at(4).get<int>(), t.at(5).get<int>()};
    entry.verdict = static_cast<Verdict>(json.at("verdict").get<int>());
    entry.bench = Text(json.at("bench"));
    entry.loggedInAs = Text(json.at("logged_in_as"));
    if (!json.at("replaces").is_null()) {
        entry.replaces = json.at("replaces").get<std::string>();
    }
    if (json.contains("run_id")) {
        entry.run =
            BenchRunPlace{json.at("run_id").get<std::string>(), json.at("run_position").get<int>()};
    }
    return {std::move(entry), json.contains("journal") ? Text(json.at("journal")) : std::string()};
}

// A file that cannot be opened gives an empty string, which from_cbor then rejects as it does a
// cut-off file.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The path is taken by value because replace_extension changes it in place: "ab12.entry" becomes
// "ab12.refused".
std::filesystem::path RefusalFile(std::filesystem::path entryFile) {
    return entryFile.replace_extension(kRefusalExtension);
}

QueuedEntry Read(const std::filesystem::path& file) {
    QueuedEntry queued{file, std::nullopt, {}, std::nullopt};
    try {
        // The fields are set only after the whole file has decoded, so a failure halfway leaves
        // `entry` empty, the sign of an unreadable file that Deliver checks.
        auto [entry, journal] = Decoded(FileText(file));
        queued.entry = std::move(entry);
        queued.journal = std::move(journal);
    } catch (const nlohmann::json::exception&) {
        // unreadable: kept, never thrown away unseen
    }
    std::error_code error;
    if (std::filesystem::exists(RefusalFile(file), error)) {
        queued.refusal = FileText(RefusalFile(file));
    }
    return queued;
}

// The paths are collected before anyone acts on them, so Deliver can delete files without
// disturbing a directory walk. A folder that does not exist yet yields an empty list.
std::vector<std::filesystem::path> WaitingFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        if (item.path().extension() == kExtension && item.is_regular_file(error)) {
            files.emplace_back(item.last_write_time(error), item.path());
        }
    }
    // Pairs compare by write time first and by path on a tie, so the order is fixed even for files
    // written at the same moment.
    std::sort(files.begin(), files.end());
    std::vector<std::filesystem::path> paths;
    for (auto& file : files) {
        paths.push_back(std::move(file.second));
    }
    return paths;
}

}  // namespace

JournalQueue::JournalQueue(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool JournalQueue::Put(const NewJournalEntry& entry, const std::string& journal) {
    if (entry.simulated) {
        return false;
    }
    std::error_code error;
    // An error here is not looked at: without a folder the write below fails, and that gives the
    // result.
    std::filesystem::create_directories(folder_, error);
    const std::vector<std::uint8_t> bytes = Encoded(entry, journal);
    // The id comes from the record, so the same record queued again goes to the same file.
    return ReplaceFileContents(
        folder_ / (JournalEntryId(entry.record) + kExtension),
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Counts files without decoding them, unreadable and refused ones included.
std::size_t JournalQueue::Waiting() const {
    return WaitingFiles(folder_).size();
}

std::vector<QueuedEntry> JournalQueue::List() const {
    std::vector<QueuedEntry> listed;
    for (const std::filesystem::path& file : WaitingFiles(folder_)) {
        listed.push_back(Read(file));
    }
    return listed;
}

QueueDelivery JournalQueue::Deliver(Journal& journal, const std::string& identity) {
    QueueDelivery delivery;
    for (const std::filesystem::path& file : WaitingFiles(folder_)) {
        QueuedEntry queued = Read(file);
        if (!queued.entry) {
            delivery.unreadable.push_back(std::move(queued));
            continue;
        }
        // An entry is set aside only when both identities are known and differ; if either is
        // empty, it is offered.
        if (!identity.empty() && !queued.journal.empty() && queued.journal != identity) {
            delivery.elsewhere.push_back(std::move(queued));
            continue;
        }
        try {
            // Add's result is not needed: false means the journal already has this id, as after a
            // program killed between Add and the removal below, and the file can go just the same.
            journal.Add(*queued.entry);
        } catch (const JournalError& error) {
            // A journal that is gone would fail the remaining entries too. Those delivered so far
            // have already lost their files, so a later call resumes with what is left.
            if (error.code() == JournalErrorCode::Unreachable) {
                throw;
            }
            // Kept, with the reason beside it for the operator and the queue's listing; the
            // next start offers it again (the journal's rights may have changed by then).
            std::string reason = error.what();
            // A server's message ends with its own line break.
            reason.erase(reason.find_last_not_of(" \t\r\n") + 1);
            queued.refusal = std::move(reason);
            ReplaceFileContents(RefusalFile(file), *queued.refusal);
            delivery.refused.push_back(std::move(queued));
            continue;
        }
        std::error_code ignored;
        // If the removal fails, the entry is offered again next time and the journal recognises
        // its id.
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(RefusalFile(file), ignored);
        ++delivery.delivered;
    }
    return delivery;
}

std::filesystem::path DefaultJournalQueueFolder() {
    return JournalDataFolder() / "journal-queue";
}

}  // namespace tesmar
