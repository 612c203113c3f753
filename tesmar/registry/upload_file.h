#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tesmar/registry/registry_result.h"

namespace tesmar {

// The portal takes files up to 5 MB; staying below this leaves room to spare.
inline constexpr std::size_t kUploadFileLimit = 4'900'000;

// The upload documents of the results, in their order: as few as the size limit allows, each a
// complete UTF-8 XML text of the import form, no larger than `limit` bytes. A single result too
// large for a file on its own is refused with a RegistryError.
std::vector<std::string> UploadDocuments(std::span<const RegistryResult> results,
                                         std::size_t limit = kUploadFileLimit);

}  // namespace tesmar
