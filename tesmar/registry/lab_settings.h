#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tesmar {

// How the registry knows an instrument of the instruments page: a standard by its number in the
// federal information fund, any other instrument by its type number and serial number.
struct RegistryInstrument {
    enum class Kind { Standard, Instrument };
    Kind kind = Kind::Standard;
    std::string number;  // the standard's registry number, or the instrument's type number
    std::string serial;  // instruments only

    auto operator<=>(const RegistryInstrument&) const = default;
};

// What the upload file needs and a verification record does not hold: the laboratory's
// settings, the same for every verification of the batch.
struct LabSettings {
    std::string typeNumber;    // the recorder's type in the state register
    std::string modification;  // the recorder's modification
    std::string cipher;        // the lab's verification-mark cipher
    std::string procedure;     // title of the verification procedure followed
    std::optional<std::string> metrologist;
    std::optional<std::string> owner;
    int validityMonths = 0;  // a passed result stays valid this long
    std::string pressure;    // the default, as written: "99,8 кПа"
    bool signPass = false;   // mark put in the passport
    bool signMi = false;     // mark put on the recorder
    // By the name as typed on the instruments page, trimmed.
    std::map<std::string, RegistryInstrument, std::less<>> instruments;
};

// Reads the settings from INI text (format in docs/registry.md). A missing, unknown, repeated or
// malformed setting is refused with a RegistryError naming it as "[section] key".
LabSettings ParseLabSettings(std::string_view ini);

// Reads the file, then as ParseLabSettings; errors start with the file's path.
LabSettings LoadLabSettings(const std::filesystem::path& file);

}  // namespace tesmar
