/*
 * Reads JSON text with a nesting limit and converts moments to and from fixed-width text. Input
 * that is refused is reported as RecordFileError, so callers need not know the JSON library's own
 * exceptions.
 */
#include "tesmar/protocol/json_fields.h"

#include <cstdio>

#include "tesmar/protocol/record_file.h"

namespace tesmar {

namespace {
// Far beyond what a file of ours nests.
constexpr int kDeepestNesting = 64;
}  // namespace

nlohmann::json ParseBoundedJson(std::string_view text) {
    using nlohmann::json;
    try {
        // The callback runs during parsing, so too deep a text is given up before the whole tree
        // is built. Returning true keeps the value.
        return json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > kDeepestNesting) {
                throw RecordFileError("nested deeper than " + std::to_string(kDeepestNesting) +
                                      " levels");
            }
            return true;
        });
    } catch (const json::exception& e) {
        throw RecordFileError(std::string("not a valid JSON text: ") + e.what());
    }
}

std::string MomentToJson(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

LocalTime MomentFromJson(const nlohmann::json& value, const char* key) {
    LocalTime t;
    int consumed = 0;
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    // A value that is not a string became empty text and fails the length test. %n is not counted
    // among the 6 fields; it shows where matching ended: "2026-1-15T09:05:00" plus a trailing
    // blank has 19 characters but stops at 18.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &consumed) != 6 ||
        consumed != 19 || t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59) {
        throw RecordFileError(std::string(key) + ": must be a moment like \"2026-12-15T09:05:00\"");
    }
    return t;
}

}  // namespace tesmar
