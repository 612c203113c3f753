#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "linkset/flow/messages.h"

namespace linkset {

// The address box's text as a number: its first four characters read as a decimal number,
// stopping at the first non-digit, an empty text giving 0.
std::uint16_t AddressFromText(std::string_view text);

// The message that refuses an address, or none when 1..255.
std::optional<MessageId> AddressProblem(std::uint16_t address);

}  // namespace linkset
