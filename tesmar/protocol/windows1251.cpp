/*
 * Turns UTF-8 text into Windows-1251 bytes by running iconv over it in passes. Each pass converts
 * as far as it can into a fixed buffer and drops the consumed bytes from the front of the input.
 * When a pass stops at a character rather than for lack of room, that character is decoded by hand
 * and written as a numeric reference, and conversion resumes behind it.
 */
#include "tesmar/protocol/windows1251.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "tesmar/protocol/c_format.h"

namespace tesmar {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Length and code point of the UTF-8 sequence at the start of text; length 0 when malformed.
std::pair<std::size_t, char32_t> DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return {1, lead};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (text.size() < length) {
        return {0, 0};
    }
    // Each continuation byte adds six bits: E2 89 A4 starts as 2, becomes 0x89, then 0x2264, which
    // Convert writes as "&#8804;".
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {0, 0};
        }
        code = (code << 6) | (next & 0x3F);
    }
    return {length, code};
}

class Converter {
public:
    Converter() : handle_(iconv_open("WINDOWS-1251", "UTF-8")) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("Windows-1251 conversion is not available");
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view input) {
        std::string output;
        char buffer[4096];
        while (!input.empty()) {
            char* in = const_cast<char*>(input.data());
            std::size_t inLeft = input.size();
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(handle_, &in, &inLeft, &out, &outLeft);
            // Taken before the append, whose allocation may change errno.
            const int error = errno;
            output.append(buffer, out);
            input.remove_prefix(input.size() - inLeft);
            // A full buffer is no fault of the input: the next pass goes on from the first byte
            // not consumed.
            if (done != static_cast<std::size_t>(-1) || error == E2BIG) {
                continue;
            }
            // The character at the front cannot be converted: write it as a reference.
            const auto [length, code] = DecodeUtf8(input);
            output +=
                FormatC("&#%u;", static_cast<unsigned>(length ? code : kReplacementCharacter));
            // A malformed sequence gives up only one byte, so valid text right behind it is still
            // converted, and the loop always advances.
            input.remove_prefix(length ? length : 1);
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::string HtmlToWindows1251(std::string_view utf8) {
    return Converter().Convert(utf8);
}

}  // namespace tesmar
