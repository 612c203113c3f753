/*
 * Runs the field checks on accepted and refused input. Each check takes the field's name and its
 * raw text and either returns the value in the form's notation or throws a RegistryError whose
 * message starts with that name. Both tests walk a table of lambdas, so a new case needs only a
 * row with the call and its expected outcome.
 */
#include "tesmar/registry/field_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tesmar/registry/registry_error.h"

namespace tesmar {
namespace {

// One accepted call, kept as a lambda so that checks with different parameters fit the same table.
struct Accepted {
    const char* what;
    std::function<std::string()> check;
    std::string expected;
};

TEST(FieldChecks, WriteAcceptedValuesAsTheFormWantsThem) {
    // Numbers come out with a decimal comma and their unit whichever separator was typed: 101.325
    // becomes 101,325 кПа. The sticker keeps its leading zero because it is handled as text, not
    // as a number. Surrounding blanks are trimmed.
    const Accepted cases[] = {
        {"one-letter cipher", [] { return SignCipher("c", "А"); }, "А"},
        {"three-letter cipher", [] { return SignCipher("c", "ЯЯЯ"); }, "ЯЯЯ"},
        {"sticker", [] { return StickerNumber("s", "01234567890"); }, "01234567890"},
        {"pressure with comma", [] { return PressureText("p", "99,8"); }, "99,8 кПа"},
        {"pressure with point", [] { return PressureText("p", "101.325"); }, "101,325 кПа"},
        {"whole temperature", [] { return ClimateText("t", "21", "°C"); }, "21 °C"},
        {"decimal humidity", [] { return ClimateText("h", " 45.5 ", "%"); }, "45,5 %"},
        {"frost", [] { return ClimateText("t", "-5", "°C"); }, "-5 °C"},
        {"type number", [] { return TypeNumber("n", "12345-67"); }, "12345-67"},
        {"trimmed text", [] { return FormText("f", "  Иванов И.И.\t", 128); }, "Иванов И.И."},
    };
    for (const Accepted& c : cases) {
        EXPECT_EQ(c.check(), c.expected) << c.what;
    }
    // The form counts characters: 128 Cyrillic letters are 256 bytes and still fit.
    std::string letters;
    // Exactly at the limit; the refusal test below uses 129 letters, one beyond it.
    for (int i = 0; i < 128; ++i) {
        letters += "Ж";
    }
    EXPECT_EQ(FormText("f", letters, 128), letters);
    EXPECT_TRUE(Flag("f", "true"));
    EXPECT_FALSE(Flag("f", "false"));
    EXPECT_EQ(WholeNumber("n", "24", 1, 600), 24);
}

// One refused call with its complete message; a value returned by the check is discarded, since
// only the exception matters.
struct Refused {
    std::function<void()> check;
    std::string message;
};

TEST(FieldChecks, RefuseMalformedValuesNamingTheField) {
    std::string tooLong;
    for (int i = 0; i < 129; ++i) {
        tooLong += "Ж";
    }
    // The messages are compared in full, so a change of wording in a check must be repeated here.
    // The rows also hold near misses: ten digits followed by a Cyrillic letter have the right
    // number of characters for a sticker, and 0 is just below the range of 1 to 600. Blanks alone
    // are trimmed to nothing and count as empty. The byte C3 opens a two-byte UTF-8 sequence that
    // 28 cannot continue.
    const Refused cases[] = {
        {[] { SignCipher("[lab] cipher", "ABC"); },
         "[lab] cipher: \"ABC\" is not 1 to 3 capital Cyrillic letters А to Я"},
        // Latin A and C that look Cyrillic, lower case, Ё, four letters, nothing.
        {[] { SignCipher("c", "АВC"); },
         "c: \"АВC\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {[] { SignCipher("c", "яяя"); },
         "c: \"яяя\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {[] { SignCipher("c", "Ё"); }, "c: \"Ё\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {[] { SignCipher("c", "АБВГ"); },
         "c: \"АБВГ\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {[] { SignCipher("c", ""); }, "c: \"\" is not 1 to 3 capital Cyrillic letters А to Я"},
        {[] { StickerNumber("sticker", "1234567890"); },
         "sticker: \"1234567890\" is not 11 digits"},
        {[] { StickerNumber("sticker", "123456789012"); },
         "sticker: \"123456789012\" is not 11 digits"},
        {[] { StickerNumber("sticker", "1234567890А"); },
         "sticker: \"1234567890А\" is not 11 digits"},
        {[] { PressureText("pressure", "750"); },
         "pressure: \"750\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {[] { PressureText("pressure", "99,8 кПа"); },
         "pressure: \"99,8 кПа\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {[] { PressureText("pressure", "99,"); },
         "pressure: \"99,\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {[] { PressureText("pressure", "99,8,1"); },
         "pressure: \"99,8,1\" is not a pressure in kPa from 50 to 150, like \"99,8\""},
        {[] { TypeNumber("n", "12345-6"); },
         "n: \"12345-6\" is not a type number like \"12345-67\""},
        {[] { ClimateText("temperature", "двадцать", "°C"); },
         "temperature: \"двадцать\" is not a number"},
        {[] { TypeNumber("[recorder] type_number", "ВМ7.14"); },
         "[recorder] type_number: \"ВМ7.14\" is not a type number like \"12345-67\""},
        {[] { FormText("f", "  ", 10); }, "f: is empty"},
        {[] { FormText("f", "\xC3\x28", 10); }, "f: is not UTF-8 text"},
        {[] { FormText("f", "\xC0\xAF", 10); }, "f: is not UTF-8 text"},  // overlong "/"
        {[] { FormText("f", "a\x01z", 10); }, "f: holds a control character"},
        {[tooLong] { FormText("f", tooLong, 128); }, "f: is longer than 128 characters (129)"},
        {[] { Flag("[lab] sign_mi", "да"); }, "[lab] sign_mi: \"да\" is neither true nor false"},
        {[] { WholeNumber("n", "2 года", 1, 600); },
         "n: \"2 года\" is not a whole number from 1 to 600"},
        {[] { WholeNumber("n", "0", 1, 600); }, "n: \"0\" is not a whole number from 1 to 600"},
    };
    for (const Refused& c : cases) {
        try {
            c.check();
            // Reached only when the check did not throw; without this line a check that accepts
            // bad input would pass unnoticed.
            ADD_FAILURE() << "accepted; expected: " << c.message;
        } catch (const RegistryError& e) {
            // The expected side is a std::string, so the texts are compared and not the pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tesmar
