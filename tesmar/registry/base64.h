#pragma once

#include <string>
#include <string_view>

namespace tesmar {

// The bytes in base64 (the standard alphabet, padded with '='), in one line.
std::string Base64(std::string_view bytes);

}  // namespace tesmar
