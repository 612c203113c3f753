#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tesmar/protocol/record_file.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/protocol_attachment.h"
#include "tesmar/registry/verification_values.h"

namespace tesmar {

// One verification as the upload file states it, every value checked and written as the form
// wants it.
struct RegistryResult {
    std::string typeNumber;
    std::string serialNumber;  // five digits, as on the protocol
    std::string modification;
    std::string cipher;
    std::optional<std::string> owner;
    std::string verificationDate;           // YYYY-MM-DD
    std::optional<std::string> validUntil;  // passed only: the last day the result is valid
    VerificationKind kind = VerificationKind::Primary;
    bool passed = false;
    std::string sticker;  // passed only
    bool signPass = false;
    bool signMi = false;
    std::string reasons;  // failed only
    std::string procedure;
    std::optional<std::string> metrologist;
    std::vector<RegistryInstrument> instruments;  // at least one
    std::string temperature;
    std::string pressure;
    std::string humidity;
    std::optional<ProtocolAttachment> protocol;

    bool operator==(const RegistryResult&) const = default;
};

// The result of one record. A record that cannot be published, or a value missing or malformed,
// is refused with a RegistryError naming the field: the record's own field names, "sticker" and
// "pressure" for the per-verification values.
RegistryResult MakeRegistryResult(const RecordFile& file, const LabSettings& lab,
                                  const VerificationValues& values);

// The last day a result taken on `date` stays valid: the day before the same date `months` later,
// or the last day of that month when it has no such date (2024-01-31 and 1 month give
// 2024-02-29, 2024-02-29 and 12 months give 2025-02-28).
LocalTime ValidUntil(const LocalTime& date, int months);

}  // namespace tesmar
