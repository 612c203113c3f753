#pragma once

#include <string>

#include "tesmar/journal/journal.h"

namespace tesmar::testing {

// An entry whose record is unique to (serial, time, tag) and whose protocol holds bytes that are
// not UTF-8, as a Windows-1251 protocol does.
inline NewJournalEntry TestEntry(int serial, LocalTime at, Verdict verdict = Verdict::Passed,
                                 const std::string& tag = "") {
    NewJournalEntry entry;
    entry.serialNumber = serial;
    entry.verifiedAt = at;
    entry.verdict = verdict;
    entry.record = "{\"serial_number\": " + std::to_string(serial) + ", \"at\": \"" +
                   std::to_string(at.year) + "-" + std::to_string(at.month) + "-" +
                   std::to_string(at.day) + " " + std::to_string(at.hour) + ":" +
                   std::to_string(at.minute) + "\", \"tag\": \"" + tag + "\"}";
    entry.protocol = std::string("<html>\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB", 13) + '\0' + "\xFF";
    entry.protocolName = "protocol " + std::to_string(serial) + ".htm";
    entry.bench = "bench-1";
    entry.loggedInAs = "metrologist";
    return entry;
}

}  // namespace tesmar::testing
