#include "tesmar/checks/number_text.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tesmar {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The desktop may have switched the process to a locale with a decimal comma; the operator's
// numbers are always read with a point.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<double> TextToNumber(std::string_view text) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(trimmed.c_str(), &end, CLocale());
    const bool overflow = errno == ERANGE && std::isinf(value);
    // A NaN would pass every "below the limit" comparison, so it is no number either.
    if (overflow || std::isnan(value)) {
        return std::nullopt;
    }
    if (value != 0.0 || *end == '\0') {
        return value;
    }
    return std::nullopt;
}

}  // namespace tesmar
