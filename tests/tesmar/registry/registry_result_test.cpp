/*
 * Builds registry results from golden records, the example lab settings and the values given for a
 * single verification. ValidUntil is tested first because a passed result takes its expiry date
 * from it. The remaining tests compare passed and failed results field by field, repeat the
 * conversion after a round trip through the record file text, and check that unpublishable records
 * are refused with the field's name.
 */
#include "tesmar/registry/registry_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"
#include "tests/tesmar/protocol/golden_files.h"

namespace tesmar {
namespace {

using testing::GoldenPath;

LabSettings Lab() {
    return ParseLabSettings(ReadTextFile(TESMAR_LAB_SETTINGS_EXAMPLE));
}

RecordFile Record(const std::string& name) {
    return LoadRecordFile(GoldenPath(name + ".json"));
}

TEST(ValidUntil, EndsTheDayBeforeTheSameDateOrWithTheMonthThatLacksIt) {
    // 14 March 2025 plus 24 months is 14 March 2027, so validity ends on the 13th. 29 February
    // 2024 plus 12 months has no such day, so it ends on 28 February 2025 with no further day
    // taken off; plus 48 months the day exists and the result is again one day earlier. 31 August
    // 2025 plus 13 months falls in September 2026 and ends on the 30th.
    const struct {
        LocalTime date;
        int months;
        LocalTime until;
    } cases[] = {
        {{2025, 3, 14}, 24, {2027, 3, 13}}, {{2026, 12, 15}, 12, {2027, 12, 14}},
        {{2026, 1, 1}, 12, {2026, 12, 31}}, {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 2, 29}, 48, {2028, 2, 28}}, {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2025, 1, 31}, 1, {2025, 2, 28}},  {{2025, 8, 31}, 13, {2026, 9, 30}},
    };
    for (const auto& c : cases) {
        const LocalTime until = ValidUntil(c.date, c.months);
        EXPECT_EQ(until, c.until) << c.date.year << "-" << c.date.month << "-" << c.date.day
                                  << " + " << c.months << " months: " << until.year << "-"
                                  << until.month << "-" << until.day;
    }
}

TEST(RegistryResult, PassedRecordTakesTheLabsValuesAndTheStickerAndIsValidForTheInterval) {
    // The last argument holds the sticker and an optional pressure; with no pressure given, the
    // one from the lab settings is used, as checked below.
    const RegistryResult r =
        MakeRegistryResult(Record("periodic_all_pass"), Lab(), {"12345678901", std::nullopt});

    EXPECT_EQ(r.serialNumber, "00123");
    EXPECT_EQ(r.typeNumber, "99999-99");
    EXPECT_EQ(r.verificationDate, "2026-12-15");
    // The lab's interval of 24 months counted from 15 December 2026, less one day.
    EXPECT_EQ(r.validUntil, "2028-12-14");
    EXPECT_EQ(r.kind, VerificationKind::Periodic);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.sticker, "12345678901");
    EXPECT_EQ(r.temperature, "21 °C");
    EXPECT_EQ(r.humidity, "55 %");
    EXPECT_EQ(r.pressure, "99,8 кПа");
    using Kind = RegistryInstrument::Kind;
    // Rows by their trimmed names; the row without a name is left out, as in the protocol.
    EXPECT_EQ(r.instruments,
              (std::vector<RegistryInstrument>{{Kind::Standard, "99999.99.1Р.00000001", ""},
                                               {Kind::Instrument, "99998-99", "77"},
                                               {Kind::Instrument, "99997-99", "15"}}));
}

TEST(RegistryResult, FailedRecordHasReasonsAndNeitherStickerNorValidity) {
    // A missing sticker is accepted here because the verification failed; the same omission is
    // refused for a passed record further down. The pressure given here takes precedence over the
    // 99,8 кПа of the lab settings.
    const RegistryResult r =
        MakeRegistryResult(Record("failed_inspection"), Lab(), {std::nullopt, "101,3 кПа"});

    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.kind, VerificationKind::Primary);
    EXPECT_EQ(r.reasons, "Не пройдена проверка: внешний осмотр");
    EXPECT_FALSE(r.validUntil);
    EXPECT_EQ(r.pressure, "101,3 кПа");
}

// The record the wizard keeps beside its final protocol gives the same results as the record
// it was made from.
TEST(RegistryResult, RecordsKeptBesideTheProtocolGiveTheSameResult) {
    // One passed record, one with failed measurements and one with a failed manual check.
    for (const char* name : {"periodic_all_pass", "result_signals", "failed_insulation"}) {
        const RecordFile original = Record(name);
        // Writes the record as text and parses it back, so a field that is lost on the way and
        // matters for the registry shows up as a difference.
        const RecordFile kept = ParseRecordFile(
            RecordFileText(original.record, original.steps, original.states, original.localTime));
        const VerificationValues values{"12345678901", std::nullopt};
        EXPECT_EQ(MakeRegistryResult(kept, Lab(), values),
                  MakeRegistryResult(original, Lab(), values))
            << name;
    }
}

TEST(RegistryResult, RefusesRecordsThatCannotBePublishedNamingTheField) {
    const struct {
        const char* what;
        // Spoils one thing in a record and values that would otherwise be publishable, so the
        // message can only come from that change.
        std::function<void(RecordFile&, VerificationValues&)> change;
        std::string message;
    } cases[] = {
        {"no sticker", [](RecordFile&, VerificationValues& v) { v.sticker.reset(); },
         "sticker: missing; a passed verification needs its sticker number (--sticker or the "
         "values file)"},
        {"unknown recorder", [](RecordFile& f, VerificationValues&) { f.record.serialNumber = -1; },
         "serial_number: unknown (-1); the recorder's number is needed"},
        {"climate out of range",
         [](RecordFile& f, VerificationValues&) { f.steps.climateOk = false; },
         "climate_ok: the climate was out of range, so the verification did not take place and "
         "has no result to publish"},
        {"signals left out",
         [](RecordFile& f, VerificationValues&) {
             // States are set by index from zero, while the message numbers signals from one: 19
             // and 22 appear as 20 and 23.
             f.states.SetState(19, SignalState::NotTested);
             f.states.SetState(22, SignalState::NotTested);
         },
         "signals: 20, 23 not measured; a passed result is published only for a complete "
         "verification"},
        {"instrument the lab does not know",
         [](RecordFile& f, VerificationValues&) { f.steps.instruments[5].name = " Термометр "; },
         "instruments[5]: \"Термометр\" is not listed in the lab settings' [instruments]"},
        {"no instrument",
         [](RecordFile& f, VerificationValues&) {
             // Rows with blank names are left out, so blanking every name is the same as listing
             // no instrument.
             for (InstrumentRow& row : f.steps.instruments) {
                 row.name = "  ";
             }
         },
         "instruments: none listed; the registry needs the instruments used"},
        {"temperature not a number",
         [](RecordFile& f, VerificationValues&) { f.steps.temperature = "t"; },
         "temperature: \"t\" is not a number"},
    };
    for (const auto& c : cases) {
        // Loaded anew for each case, so that one case's change does not carry over into the next.
        RecordFile file = Record("periodic_all_pass");
        VerificationValues values{"12345678901", std::nullopt};
        c.change(file, values);
        try {
            MakeRegistryResult(file, Lab(), values);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
}

}  // namespace
}  // namespace tesmar
