#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tesmar {

// The values that differ from one verification to the next and that neither the record nor the
// lab settings hold.
struct VerificationValues {
    std::optional<std::string> sticker;   // 11 digits
    std::optional<std::string> pressure;  // as written: "99,8 кПа"
};

// Values by the recorder's serial number.
using ValuesBySerial = std::map<std::int32_t, VerificationValues>;

// Reads a small table separated by ';': a header naming the columns "serial" (required),
// "sticker" and "pressure" in any order, then one line per recorder. Empty cells give nothing.
// A malformed cell, an unknown column or a serial number listed twice is refused with a
// RegistryError naming the line and column.
ValuesBySerial ParseVerificationValues(std::string_view csv);

// Reads the file, then as ParseVerificationValues; errors start with the file's path.
ValuesBySerial LoadVerificationValues(const std::filesystem::path& file);

}  // namespace tesmar
