/*
 * Builds one registry result from a verification record, the lab's settings and the values given
 * for that verification. MakeRegistryResult first refuses records that cannot be published, then
 * fills the fields common to both outcomes, with Instruments translating the page's names into
 * registry numbers. FailedChecks then decides the outcome. A failed result gets its reasons and
 * returns early; a passed one must also be completely measured and have a sticker, and gets its
 * marks and a date from ValidUntil.
 */
#include "tesmar/registry/registry_result.h"

#include <algorithm>
#include <chrono>

#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/html_text.h"
#include "tesmar/registry/failed_checks.h"
#include "tesmar/registry/field_checks.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {
namespace {

// Pads with zeros: 7 March 2025 becomes "2025-03-07".
std::string IsoDate(const LocalTime& time) {
    return FormatC("%04d-%02d-%02d", time.year, time.month, time.day);
}

std::string Numbers(const std::vector<int>& numbers) {
    std::string text;
    for (const int n : numbers) {
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    }
    return text;
}

// The instruments page's rows with a name, as the lab settings know them, each once.
std::vector<RegistryInstrument> Instruments(const StepResults& steps, const LabSettings& lab) {
    std::vector<RegistryInstrument> instruments;
    // The index in the error below counts from 0 and includes the rows without a name.
    for (std::size_t i = 0; i < steps.instruments.size(); ++i) {
        const std::string_view name = TrimmedCellText(steps.instruments[i].name);
        if (name.empty()) {
            continue;
        }
        // The map's transparent comparison allows a lookup by string_view; the name must match the
        // settings exactly, case included.
        const auto known = lab.instruments.find(name);
        if (known == lab.instruments.end()) {
            throw RegistryError("instruments[" + std::to_string(i) + "]: \"" + std::string(name) +
                                "\" is not listed in the lab settings' [instruments]");
        }
        // Compares the registry identity, not the name, so two names listed for the same standard
        // give one entry. The order of first appearance is kept.
        if (std::ranges::find(instruments, known->second) == instruments.end()) {
            instruments.push_back(known->second);
        }
    }
    if (instruments.empty()) {
        throw RegistryError("instruments: none listed; the registry needs the instruments used");
    }
    return instruments;
}

}  // namespace

// The last valid day is the one before the anniversary: 15 March 2024 plus 12 months gives 14
// March 2025. The time of day is returned as zeros.
LocalTime ValidUntil(const LocalTime& date, int months) {
    using namespace std::chrono;
    // Adding months keeps the day number even where the month lacks it: 31 January plus 1 month is
    // 31 February, which fails ok() and becomes the last day of February.
    const year_month_day later = year{date.year} / month{static_cast<unsigned>(date.month)} /
                                     day{static_cast<unsigned>(date.day)} +
                                 std::chrono::months{months};
    // Without that date in the month (31st, 29 February) the interval ends with the month.
    const year_month_day until = later.ok() ? year_month_day{sys_days{later} - days{1}}
                                            : year_month_day{later.year() / later.month() / last};
    return {static_cast<int>(until.year()),
            static_cast<int>(static_cast<unsigned>(until.month())),
            static_cast<int>(static_cast<unsigned>(until.day())),
            0,
            0,
            0};
}

RegistryResult MakeRegistryResult(const RecordFile& file, const LabSettings& lab,
                                  const VerificationValues& values) {
    const VerificationRecord& record = file.record;
    const ProtocolSources sources{record, file.steps, file.states};
    if (record.serialNumber < 0) {
        throw RegistryError("serial_number: unknown (-1); the recorder's number is needed");
    }
    if (!file.steps.climateOk) {
        throw RegistryError(
            "climate_ok: the climate was out of range, so the verification did not take place "
            "and has no result to publish");
    }

    RegistryResult result;
    result.typeNumber = lab.typeNumber;
    // Pads to at least five digits: 123 becomes "00123".
    result.serialNumber = FormatC("%05d", record.serialNumber);
    result.modification = lab.modification;
    result.cipher = lab.cipher;
    result.owner = lab.owner;
    result.verificationDate = IsoDate(file.localTime);
    result.kind = record.kind;
    result.procedure = lab.procedure;
    result.metrologist = lab.metrologist;
    result.instruments = Instruments(file.steps, lab);
    result.temperature = ClimateText("temperature", file.steps.temperature, "°C");
    result.humidity = ClimateText("humidity", file.steps.humidity, "%");
    // Taken as it stands, unlike the temperature and humidity above, so both sources must already
    // hold the written form with its unit.
    result.pressure = values.pressure.value_or(lab.pressure);

    const std::vector<FailedCheck> failed = FailedChecks(sources);
    result.passed = failed.empty();
    // Decided before the completeness test below, so a failed verification is published even when
    // some signals were not measured. The sticker, marks and validity date are left unset.
    if (!result.passed) {
        // Reasons longer than 1024 characters are refused, not cut short.
        result.reasons = FormText("reasons", FailureReasons(failed), 1024);
        return result;
    }
    if (const std::vector<int> untested = UntestedSignals(sources); !untested.empty()) {
        throw RegistryError("signals: " + Numbers(untested) +
                            " not measured; a passed result is published only for a complete "
                            "verification");
    }
    if (!values.sticker) {
        throw RegistryError(
            "sticker: missing; a passed verification needs its sticker number (--sticker or the "
            "values file)");
    }
    result.sticker = *values.sticker;
    result.signPass = lab.signPass;
    result.signMi = lab.signMi;
    // With 24 months, a verification on 15 March 2025 is valid until "2027-03-14".
    result.validUntil = IsoDate(ValidUntil(file.localTime, lab.validityMonths));
    return result;
}

}  // namespace tesmar
