/*
 * Checks the texts of single fields and returns each in the form to be used, or throws a
 * RegistryError that names the field and the problem. CodePoints decodes UTF-8 so that lengths and
 * letters are judged by character and not by byte, while Digits and ReadDecimal settle the shape
 * of numbers before their value is looked at. FormText and ClimateText trim their input; the other
 * checks take it exactly as given, so a stray space is refused.
 */
#include "tesmar/registry/field_checks.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "tesmar/protocol/html_text.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {
namespace {

// Being noreturn, it lets callers use a value right after the test that refuses its absence, and
// lets Flag end without a return.
[[noreturn]] void Refuse(const std::string& field, const std::string& problem) {
    throw RegistryError(field + ": " + problem);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The code points of a UTF-8 text, or nothing when it is not UTF-8 (overlong forms and
// surrogates included).
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; a continuation byte (0x80 to
        // 0xBF) or a byte from 0xF8 up in this place gives 0.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        // The length must be checked against the rest of the text before the loop below reads the
        // following bytes.
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        // The shift leaves only the payload bits of the lead byte. For the bytes D0 90, 0xD0 &
        // 0x1F is 0x10, and adding six bits of 0x90 gives 0x410, the letter А.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length, this is the smallest code point that needs so many bytes: C0 80
        // decodes to 0, below 0x80, and is refused as overlong.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

// XML 1.0 cannot carry control characters other than tab and the line breaks.
bool IsControl(char32_t c) {
    // 0x7F to 0x9F are refused as well, although XML 1.0 itself permits them.
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ||
           (c >= 0x80 && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

// From `min` to `max` ASCII digits and nothing else.
bool Digits(std::string_view text, std::size_t min, std::size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number written with a point or a comma; the comma form and its value.
struct Decimal {
    // Made from the text and not from value, so trailing zeros stay: "99.80" becomes "99,80".
    std::string written;
    double value;
};

std::optional<Decimal> ReadDecimal(std::string_view text) {
    const std::string_view number = text.starts_with('-') ? text.substr(1) : text;
    const std::size_t separator = number.find_first_of(".,");
    // Digits are required on both sides of a separator, so ".5" and "5." are refused. In "1,2,3"
    // the second comma falls into the fraction, where Digits rejects it.
    const bool wellFormed = separator == std::string_view::npos
                                ? Digits(number, 1, 6)
                                : Digits(number.substr(0, separator), 1, 6) &&
                                      Digits(number.substr(separator + 1), 1, 3);
    if (!wellFormed) {
        return std::nullopt;
    }
    std::string point(text);
    // from_chars accepts only a point, whatever the locale, so the comma is replaced for parsing
    // and put back in written afterwards. Its result needs no test because the shape was checked
    // above.
    std::replace(point.begin(), point.end(), ',', '.');
    Decimal decimal{point, 0.0};
    std::from_chars(point.data(), point.data() + point.size(), decimal.value);
    std::replace(decimal.written.begin(), decimal.written.end(), '.', ',');
    return decimal;
}

}  // namespace

std::string FormText(const std::string& field, std::string_view text, std::size_t maxCharacters) {
    const std::string_view trimmed = TrimmedCellText(text);
    const auto points = CodePoints(trimmed);
    if (!points) {
        Refuse(field, "is not UTF-8 text");
    }
    // Trimming came first, so a text of nothing but spaces is refused here.
    if (points->empty()) {
        Refuse(field, "is empty");
    }
    if (std::ranges::any_of(*points, IsControl)) {
        Refuse(field, "holds a control character");
    }
    // The limit counts code points: six Cyrillic letters count as 6, though they take 12 bytes.
    if (points->size() > maxCharacters) {
        Refuse(field, "is longer than " + std::to_string(maxCharacters) + " characters (" +
                          std::to_string(points->size()) + ")");
    }
    return std::string(trimmed);
}

std::string SignCipher(const std::string& field, std::string_view text) {
    const auto points = CodePoints(text);
    // The null test must stay first, as the later terms dereference points. Ё is refused because
    // its code point lies outside the range А to Я.
    const bool valid =
        points && !points->empty() && points->size() <= 3 &&
        std::ranges::all_of(*points, [](char32_t c) { return c >= U'А' && c <= U'Я'; });
    if (!valid) {
        Refuse(field, Quoted(text) + " is not 1 to 3 capital Cyrillic letters А to Я");
    }
    return std::string(text);
}

std::string TypeNumber(const std::string& field, std::string_view text) {
    const std::size_t dash = text.find('-');
    // The split is at the first dash, so "12345-67-8" leaves "67-8", which is not two digits.
    if (dash == std::string_view::npos || !Digits(text.substr(0, dash), 1, 29) ||
        !Digits(text.substr(dash + 1), 2, 2)) {
        Refuse(field, Quoted(text) + " is not a type number like \"12345-67\"");
    }
    return std::string(text);
}

std::string StickerNumber(const std::string& field, std::string_view text) {
    if (!Digits(text, 11, 11)) {
        Refuse(field, Quoted(text) + " is not 11 digits");
    }
    return std::string(text);
}

std::string PressureText(const std::string& field, std::string_view text) {
    const auto pressure = ReadDecimal(text);
    // Both limits are allowed values; "99.8" passes and comes back as "99,8 кПа".
    if (!pressure || pressure->value < 50 || pressure->value > 150) {
        Refuse(field, Quoted(text) + " is not a pressure in kPa from 50 to 150, like \"99,8\"");
    }
    return pressure->written + " кПа";
}

std::string ClimateText(const std::string& field, std::string_view text, std::string_view unit) {
    // No range is applied here, and a leading minus is accepted: "-5.5" keeps its sign and becomes
    // "-5,5" before the unit.
    const auto value = ReadDecimal(TrimmedCellText(text));
    if (!value) {
        Refuse(field, Quoted(text) + " is not a number");
    }
    return value->written + " " + std::string(unit);
}

bool Flag(const std::string& field, std::string_view text) {
    if (text == "true" || text == "false") {
        return text == "true";
    }
    Refuse(field, Quoted(text) + " is neither true nor false");
}

int WholeNumber(const std::string& field, std::string_view text, int min, int max) {
    int value = 0;
    // from_chars stops at the first character it cannot use, so "12a" would read as 12 without the
    // test of end. A number too large for int is reported through error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        Refuse(field, Quoted(text) + " is not a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max));
    }
    return value;
}

}  // namespace tesmar
