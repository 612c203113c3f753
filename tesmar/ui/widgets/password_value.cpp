#include "tesmar/ui/widgets/password_value.h"

namespace tesmar {

namespace {

constexpr std::size_t kHalfDigits = 4;

// Reads up to four leading decimal digits, as the C library would read the half.
std::uint32_t DecimalHalf(std::string_view digits) {
    std::uint32_t value = 0;
    for (const char c : digits.substr(0, kHalfDigits)) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

std::uint32_t PasswordValue(std::string_view digits) {
    const std::uint32_t high = DecimalHalf(digits);
    const std::uint32_t low =
        digits.size() > kHalfDigits ? DecimalHalf(digits.substr(kHalfDigits)) : 0;
    return high * 65536u + low;
}

}  // namespace tesmar
