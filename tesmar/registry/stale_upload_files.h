#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tesmar {

// The upload files of an earlier run that a run writing `count` documents to `output` would leave
// beside its own: parts "NAME-N.xml" it does not replace and, when it splits, `output` itself.
// Left there, they would be taken for part of the new batch and publish their results twice.
std::vector<std::filesystem::path> StaleUploadFiles(const std::filesystem::path& output,
                                                    std::size_t count);

}  // namespace tesmar
