/*
 * Separates reading from judging: AddressFromText gives a number for whatever text it gets, and
 * AddressProblem decides whether that number may be used.
 */
#include "linkset/flow/address_text.h"

namespace linkset {
namespace {

constexpr std::size_t kCharactersRead = 4;
constexpr std::uint16_t kLargestAddress = 255;

}  // namespace

std::uint16_t AddressFromText(std::string_view text) {
    std::uint16_t value = 0;
    for (const char c : text.substr(0, kCharactersRead)) {
        if (c < '0' || c > '9') {
            break;
        }
        // Four digits give at most 9999, which fits 16 bits; "12a" gives 12.
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return value;
}

std::optional<MessageId> AddressProblem(std::uint16_t address) {
    if (address > kLargestAddress) {
        return MessageId::AddressTooLarge;
    }
    if (address == 0) {
        return MessageId::AddressZero;
    }
    return std::nullopt;
}

}  // namespace linkset
