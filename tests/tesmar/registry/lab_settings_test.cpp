/*
 * Parses lab settings from INI text and checks both the resulting values and the messages for
 * faulty input. The documented example is the common base: one test reads it as it stands, and
 * another replaces one line per case and expects a refusal that names the setting or the line. A
 * separate small text covers optional settings and the tolerated variations in layout.
 */
#include "tesmar/registry/lab_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {
namespace {

// The example the documentation gives, so it stays a working one.
std::string DocumentedExample() {
    return ReadTextFile(TESMAR_LAB_SETTINGS_EXAMPLE);
}

TEST(LabSettings, ReadsTheDocumentedExample) {
    const LabSettings lab = ParseLabSettings(DocumentedExample());

    EXPECT_EQ(lab.typeNumber, "99999-99");
    EXPECT_EQ(lab.modification, "Квирта ВМ7.14");
    EXPECT_EQ(lab.cipher, "ЯЯЯ");
    EXPECT_EQ(lab.metrologist, "Иванов И.И.");
    EXPECT_EQ(lab.owner, "ООО «Пример»");
    EXPECT_EQ(lab.validityMonths, 24);
    // The parser already returns the pressure in the form's notation, with its unit added to the
    // bare number of the file.
    EXPECT_EQ(lab.pressure, "99,8 кПа");
    EXPECT_TRUE(lab.signPass);
    EXPECT_FALSE(lab.signMi);
    using Kind = RegistryInstrument::Kind;
    // Instruments are looked up by their full name, including the number after the comma. A
    // standard carries only its registry number and leaves the serial empty, while an instrument
    // has both type and serial.
    EXPECT_EQ(lab.instruments.at("Калибратор трёхфазный, № 1024"),
              (RegistryInstrument{Kind::Standard, "99999.99.1Р.00000001", ""}));
    EXPECT_EQ(lab.instruments.at("Мегаомметр, № 77"),
              (RegistryInstrument{Kind::Instrument, "99998-99", "77"}));
}

TEST(LabSettings, OwnerAndMetrologistMayBeLeftOutAndCommentsAndByteOrderMarkAreSkipped) {
    // Besides the byte order mark and both comment signs, the text has CRLF line ends, a key
    // without blanks around the equals sign and no instruments section.
    const LabSettings lab = ParseLabSettings(
        "\xEF\xBB\xBF; comment\r\n# another\r\n\r\n[recorder]\r\ntype_number = 1234-56\r\n"
        "modification=М\r\n[lab]\r\ncipher = Б\r\nprocedure = МП\r\nvalidity_months = 12\r\n"
        "pressure = 100\r\nsign_pass = false\r\nsign_mi = true\r\n");

    EXPECT_EQ(lab.modification, "М");
    EXPECT_FALSE(lab.owner);
    EXPECT_FALSE(lab.metrologist);
    EXPECT_TRUE(lab.instruments.empty());
}

// Each case changes one line of the documented example.
struct Refusal {
    std::string line;         // the line as in the example
    std::string replacement;  // what it becomes
    std::string message;
};

TEST(LabSettings, RefusesEachMissingOrMalformedSettingByName) {
    // Some messages contain line numbers of the example, such as 10 for the [lab] header or 26 for
    // a setting added after sign_mi. Inserting or removing lines in the documented file therefore
    // means updating them here.
    const Refusal cases[] = {
        {"cipher = ЯЯЯ", "", "[lab] cipher: is missing"},
        {"cipher = ЯЯЯ", "cipher = YAA",
         "[lab] cipher: \"YAA\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {"type_number = 99999-99", "", "[recorder] type_number: is missing"},
        {"modification = Квирта ВМ7.14", "modification =", "[recorder] modification: is empty"},
        {"validity_months = 24", "validity_months = 2 года",
         "[lab] validity_months: \"2 года\" is not a whole number from 1 to 600"},
        {"pressure = 99,8", "pressure = 750",
         "[lab] pressure: \"750\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {"sign_mi = false", "sign_mi = нет", "[lab] sign_mi: \"нет\" is neither true nor false"},
        {"sign_mi = false", "sign_mi = false\nsign_mi = true", "[lab] sign_mi: given twice"},
        {"sign_mi = false", "sign_mi = false\nsticker = 1",
         "[lab] sticker: unknown setting (line 26)"},
        {"Мегаомметр, № 77 = instrument 99998-99 77", "Мегаомметр, № 77 = 99998-99 77",
         "[instruments] Мегаомметр, № 77: expected \"standard NUMBER\" or \"instrument TYPE "
         "SERIAL\""},
        {"Мегаомметр, № 77 = instrument 99998-99 77", "Мегаомметр, № 77 = instrument 99998-99",
         "[instruments] Мегаомметр, № 77: an instrument needs its type number and serial number"},
        {"Мегаомметр, № 77 = instrument 99998-99 77", "Мегаомметр, № 77 = instrument М-77 77",
         "[instruments] Мегаомметр, № 77: \"М-77\" is not a type number like \"12345-67\""},
        {"Мегаомметр, № 77 = instrument 99998-99 77", "Мегаомметр, № 77 = standard",
         "[instruments] Мегаомметр, № 77: is empty"},
        {"[lab]", "lab", "line 10: expected \"key = value\""},
        {"[lab]", "[lab", "line 10: a section header is written \"[name]\""},
        {"[recorder]", "", "line 6: a setting before the first [section]"},
    };
    for (const Refusal& c : cases) {
        std::string ini = DocumentedExample();
        // Searching with the line break makes the match end where the line ends, so a longer line
        // with the same beginning is not taken by mistake.
        const std::size_t at = ini.find(c.line + "\n");
        // Fails when the example has been edited and no longer contains the line this case
        // changes.
        ASSERT_NE(at, std::string::npos) << c.line;
        // The line break itself stays, so an emptied line still counts and later line numbers do
        // not shift.
        ini.replace(at, c.line.size(), c.replacement);
        try {
            ParseLabSettings(ini);
            ADD_FAILURE() << "accepted; expected: " << c.message;
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(LabSettings, FileErrorsStartWithThePath) {
    try {
        LoadLabSettings("/nonexistent/lab.ini");
        ADD_FAILURE() << "accepted";
    } catch (const RegistryError& e) {
        // Both sides are C strings, so their contents must be compared with the STREQ form;
        // EXPECT_EQ would compare pointers.
        EXPECT_STREQ(e.what(), "/nonexistent/lab.ini: cannot be opened");
    }
}

}  // namespace
}  // namespace tesmar
