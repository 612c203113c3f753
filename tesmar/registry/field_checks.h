#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmar {

// Checks of the values that go into the upload file, each refused with a RegistryError that
// starts with the field's name. They take the texts as they come from a settings file or a
// record and return what the form needs.

// Free text of the form: trimmed, valid UTF-8 without control characters, 1 to `maxCharacters`
// characters (the form counts characters, not bytes).
std::string FormText(const std::string& field, std::string_view text, std::size_t maxCharacters);

// The lab's verification-mark cipher: 1 to 3 capital Cyrillic letters А to Я (no Ё, no Latin
// look-alikes).
std::string SignCipher(const std::string& field, std::string_view text);

// A type's number in the state register of measuring instruments, like "12345-67".
std::string TypeNumber(const std::string& field, std::string_view text);

// The verification sticker's number: exactly 11 digits.
std::string StickerNumber(const std::string& field, std::string_view text);

// Atmospheric pressure in kPa, "99,8" or "99.8", from 50 to 150; written "99,8 кПа".
std::string PressureText(const std::string& field, std::string_view text);

// A measured climate value as the record holds it ("21", "21.5"), written with a decimal comma
// and its unit: "21,5 °C".
std::string ClimateText(const std::string& field, std::string_view text, std::string_view unit);

// "true" or "false".
bool Flag(const std::string& field, std::string_view text);

// A whole number from `min` to `max`.
int WholeNumber(const std::string& field, std::string_view text, int min, int max);

}  // namespace tesmar
