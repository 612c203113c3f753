/*
 * Turns INI text into checked LabSettings in two stages. The first walks the entries: those of
 * [instruments] are parsed straight into the result's map, the others must appear in kSettings and
 * are stored as raw text under their field name. The second takes each setting from that store,
 * passes it through its field check and fills the result. The first problem met ends the work with
 * a RegistryError, so no partly filled settings are returned.
 */
#include "tesmar/registry/lab_settings.h"

#include <algorithm>

#include "tesmar/registry/field_checks.h"
#include "tesmar/registry/ini_file.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {
namespace {

constexpr const char* kInstrumentsSection = "instruments";

struct Known {
    const char* section;
    const char* key;
};

// A new setting needs a row here and a read in ParseLabSettings: without the row it is refused as
// unknown, without the read it is accepted and ignored.
constexpr Known kSettings[] = {
    {"recorder", "type_number"}, {"recorder", "modification"}, {"lab", "cipher"},
    {"lab", "procedure"},        {"lab", "metrologist"},       {"lab", "owner"},
    {"lab", "validity_months"},  {"lab", "pressure"},          {"lab", "sign_pass"},
    {"lab", "sign_mi"},
};

// Serves both as the prefix of error messages and as the key of the value store, so storing and
// looking up must both go through it: "lab" and "cipher" give "[lab] cipher".
std::string FieldName(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

// "standard NUMBER" or "instrument TYPE SERIAL".
RegistryInstrument Instrument(const std::string& field, const std::string& value) {
    // With no space in the value, the whole of it is the word and the rest is empty, which
    // FormText then refuses.
    const std::size_t space = value.find(' ');
    const std::string word = value.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : value.substr(space + 1);
    if (word == "standard") {
        return {RegistryInstrument::Kind::Standard, FormText(field, rest, 32), ""};
    }
    if (word == "instrument") {
        // The limit leaves room for the type number, one space and a serial number of 128
        // characters. FormText also trims, so the first space found next really ends the type
        // number.
        const std::string parts = FormText(field, rest, 32 + 1 + 128);
        const std::size_t gap = parts.find(' ');
        if (gap == std::string::npos) {
            throw RegistryError(field + ": an instrument needs its type number and serial number");
        }
        // Only the first space splits, so a serial number may hold spaces: "instrument 12345-67 A
        // 17" gives type "12345-67" and serial "A 17".
        return {RegistryInstrument::Kind::Instrument, TypeNumber(field, parts.substr(0, gap)),
                FormText(field, parts.substr(gap + 1), 128)};
    }
    throw RegistryError(field + ": expected \"standard NUMBER\" or \"instrument TYPE SERIAL\"");
}

}  // namespace

LabSettings ParseLabSettings(std::string_view ini) {
    std::map<std::string, std::string, std::less<>> values;
    LabSettings settings;
    for (const IniEntry& entry : ParseIni(ini)) {
        const std::string field = FieldName(entry.section, entry.key);
        if (entry.section == kInstrumentsSection) {
            // The key here is the instrument's name, not a fixed setting, so it skips the
            // kSettings check. The value is parsed before the insertion, so a malformed repeat is
            // reported as malformed, not as repeated.
            if (!settings.instruments.emplace(entry.key, Instrument(field, entry.value)).second) {
                throw RegistryError(field + ": given twice");
            }
            continue;
        }
        const bool known = std::ranges::any_of(kSettings, [&](const Known& k) {
            return entry.section == k.section && entry.key == k.key;
        });
        // Refusing unknown keys keeps a misspelt optional setting from being dropped unnoticed.
        if (!known) {
            throw RegistryError(field + ": unknown setting (line " + std::to_string(entry.line) +
                                ")");
        }
        if (!values.emplace(field, entry.value).second) {
            throw RegistryError(field + ": given twice");
        }
    }
    // The pointer leads into the value store, which must outlive it and is not changed after the
    // loop above.
    const auto optional = [&](const char* section, const char* key) -> const std::string* {
        const auto it = values.find(FieldName(section, key));
        return it == values.end() ? nullptr : &it->second;
    };
    // Tests presence only; a setting written with an empty value gets through here and is left to
    // its field check.
    const auto required = [&](const char* section, const char* key) -> const std::string& {
        const std::string* value = optional(section, key);
        if (!value) {
            throw RegistryError(FieldName(section, key) + ": is missing");
        }
        return *value;
    };
    const auto text = [&](const char* section, const char* key, std::size_t max) {
        return FormText(FieldName(section, key), required(section, key), max);
    };

    settings.typeNumber =
        TypeNumber(FieldName("recorder", "type_number"), required("recorder", "type_number"));
    settings.modification = text("recorder", "modification", 128);
    settings.cipher = SignCipher(FieldName("lab", "cipher"), required("lab", "cipher"));
    settings.procedure = text("lab", "procedure", 128);
    // When absent, the field stays without a value; when written but empty, FormText refuses it.
    if (const std::string* metrologist = optional("lab", "metrologist")) {
        settings.metrologist = FormText(FieldName("lab", "metrologist"), *metrologist, 128);
    }
    if (const std::string* owner = optional("lab", "owner")) {
        settings.owner = FormText(FieldName("lab", "owner"), *owner, 512);
    }
    settings.validityMonths = WholeNumber(FieldName("lab", "validity_months"),
                                          required("lab", "validity_months"), 1, 600);
    settings.pressure = PressureText(FieldName("lab", "pressure"), required("lab", "pressure"));
    settings.signPass = Flag(FieldName("lab", "sign_pass"), required("lab", "sign_pass"));
    settings.signMi = Flag(FieldName("lab", "sign_mi"), required("lab", "sign_mi"));
    return settings;
}

LabSettings LoadLabSettings(const std::filesystem::path& file) {
    return ParseTextFile(file, ParseLabSettings);
}

}  // namespace tesmar
