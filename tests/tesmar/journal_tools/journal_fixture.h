#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/core/shell.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/protocol/protocol_file.h"
#include "tests/tesmar/protocol/golden_files.h"

namespace tesmar::testing {

// A golden verification record as if another recorder had been verified at another moment:
// its serial number and time replaced, everything else as the golden file has it.
inline std::string RecordVariant(const std::string& golden, int serial, const LocalTime& time) {
    std::string record = ReadBytes(GoldenPath(golden + ".json"));
    const auto replaceValue = [&](const std::string& key, const std::string& value) {
        const std::size_t start = record.find(key) + key.size();
        const std::size_t end = record.find_first_of(",\n", start);
        record.replace(start, end - start, value);
    };
    char moment[32];
    std::snprintf(moment, sizeof moment, "\"%04d-%02d-%02dT%02d:%02d\"", time.year, time.month,
                  time.day, time.hour, time.minute);
    replaceValue("\"serial_number\": ", std::to_string(serial));
    replaceValue("\"local_time\": ", moment);
    return record;
}

inline LocalTime Moment(int year, int month, int day, int hour = 9, int minute = 0) {
    return {year, month, day, hour, minute, 0};
}

// The journal entry Finish would add for that verification.
inline NewJournalEntry Verification(const std::string& golden, int serial, const LocalTime& time,
                                    const std::string& bench = "bench-1") {
    return FinishedVerification(RecordVariant(golden, serial, time),
                                ReadBytes(GoldenPath(golden + ".htm")),
                                FinalProtocolFileName(serial, time), {bench, "metrologist"});
}

// The final protocol and its record as Finish leaves them in a protocol folder.
inline std::filesystem::path WriteProtocolPair(const std::filesystem::path& folder,
                                               const std::string& golden, int serial,
                                               const LocalTime& time) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path protocol = folder / FinalProtocolFileName(serial, time);
    std::ofstream(protocol, std::ios::binary) << ReadBytes(GoldenPath(golden + ".htm"));
    std::filesystem::path record = protocol;
    record.replace_extension(".json");
    std::ofstream(record, std::ios::binary) << RecordVariant(golden, serial, time);
    return record;
}

// The desktop's "open" as a test sees it: every file handed to it.
class RecordingOpener final : public ShellOpener {
public:
    bool Open(const std::filesystem::path& file) override {
        opened.push_back(file);
        return true;
    }
    std::vector<std::filesystem::path> opened;
};

// A SQLite journal of the test's own.
inline std::unique_ptr<Journal> OpenTestJournal(const std::filesystem::path& folder) {
    return OpenJournal({JournalLocation::Kind::SQLite, (folder / "journal.sqlite").string()});
}

}  // namespace tesmar::testing
