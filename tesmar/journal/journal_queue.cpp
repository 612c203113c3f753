#include "tesmar/journal/journal_queue.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "tesmar/protocol/protocol_file.h"

namespace tesmar {
namespace {

constexpr const char* kExtension = ".entry";

nlohmann::json::binary_t Binary(std::string_view bytes) {
    return nlohmann::json::binary_t(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string Text(const nlohmann::json& value) {
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

// CBOR keeps the protocol's Windows-1251 bytes as they are.
std::vector<std::uint8_t> Encoded(const NewJournalEntry& entry) {
    const LocalTime& t = entry.verifiedAt;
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
    };
    return nlohmann::json::to_cbor(json);
}

NewJournalEntry Decoded(const std::string& bytes) {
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
    return entry;
}

std::vector<std::filesystem::path> WaitingFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        if (item.path().extension() == kExtension && item.is_regular_file(error)) {
            files.emplace_back(item.last_write_time(error), item.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::filesystem::path> paths;
    for (auto& file : files) {
        paths.push_back(std::move(file.second));
    }
    return paths;
}

}  // namespace

JournalQueue::JournalQueue(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool JournalQueue::Put(const NewJournalEntry& entry) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::vector<std::uint8_t> bytes = Encoded(entry);
    return ReplaceFileContents(
        folder_ / (JournalEntryId(entry.record) + kExtension),
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::size_t JournalQueue::Waiting() const {
    return WaitingFiles(folder_).size();
}

std::size_t JournalQueue::Deliver(Journal& journal) {
    std::size_t delivered = 0;
    for (const std::filesystem::path& file : WaitingFiles(folder_)) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        try {
            journal.Add(Decoded(bytes));
        } catch (const JournalError& error) {
            if (error.code() == JournalErrorCode::Unreachable) {
                throw;
            }
            continue;  // kept for a person to look at; the others still go
        } catch (const nlohmann::json::exception&) {
            continue;  // unreadable: kept, never thrown away unseen
        }
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        ++delivered;
    }
    return delivered;
}

std::filesystem::path DefaultJournalQueueFolder() {
    return JournalDataFolder() / "journal-queue";
}

}  // namespace tesmar
