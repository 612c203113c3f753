/*
 * Encodes bytes in groups of three, each group giving four characters of six bits.
 */
#include "tesmar/registry/base64.h"

#include <algorithm>
#include <cstdint>

namespace tesmar {

std::string Base64(std::string_view bytes) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // The cast keeps a byte from 0x80 up from being sign-extended over the bytes already
            // in group.
            group = (group << 8) | (k < taken ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of n bytes gives n + 1 characters, then padding: "M" (0x4D) yields indexes
            // 19 and 16, so "TQ==".
            text += k <= taken ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return text;
}

}  // namespace tesmar
