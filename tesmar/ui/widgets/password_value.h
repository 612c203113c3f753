#pragma once

#include <cstdint>
#include <string_view>

namespace tesmar {

// The recorder's password as the login writes it: digits 1-4 form the high 16 bits and digits
// 5-8 the low 16 bits, each half read as one decimal number 0..9999 (leading zeros allowed).
// Only the first eight characters count; a shorter text reads its missing digits as absent.
std::uint32_t PasswordValue(std::string_view digits);

}  // namespace tesmar
