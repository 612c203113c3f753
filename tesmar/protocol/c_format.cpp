/*
 * Formats printf-style text in two passes, one to measure and one to write, while the calling
 * thread is switched to a C locale that is created once and then reused.
 */
#include "tesmar/protocol/c_format.h"

#include <locale.h>
#include <clocale>
#include <cstdio>

namespace tesmar {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

}  // namespace

std::string FormatCv(const char* format, std::va_list args) {
    const locale_t previous = uselocale(CLocale());
    std::va_list measure;
    // A va_list can be walked only once, so the measuring pass gets a copy and args stays fresh
    // for the writing pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    // Empty output and a formatting error (negative length) both give an empty string.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    uselocale(previous);
    return text;
}

std::string FormatC(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatCv(format, args);
    va_end(args);
    return text;
}

}  // namespace tesmar
