#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "tesmar/clock/clock.h"

namespace tesmar {

// What the JSON files the wizard keeps (the record, the verification in progress, the bench's)
// read and write alike.

// The file's JSON, refused whole (RecordFileError) when it nests deeper than any file of ours
// (walking it would exhaust the stack) or holds what no JSON value can (a number beyond a double).
nlohmann::json ParseBoundedJson(std::string_view text);

// A moment as "2026-12-15T09:05:00", and back; a text not of that form or not a moment is refused
// naming `key`.
std::string MomentToJson(const LocalTime& moment);
LocalTime MomentFromJson(const nlohmann::json& value, const char* key);

}  // namespace tesmar
