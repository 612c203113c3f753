/*
 * Finds leftovers by listing the output's folder, keeping the names that look like numbered parts
 * and dropping those UploadFileNames gives for the coming run. Nothing is deleted here, and a
 * folder that cannot be listed ends the scan without an error, leaving whatever was found so far.
 */
#include "tesmar/registry/stale_upload_files.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "tesmar/registry/registry_batch.h"

namespace tesmar {

namespace {

// "NAME-N.xml" for the output "NAME.xml", N a number.
bool IsPartOf(const std::filesystem::path& file, const std::filesystem::path& output) {
    // For "out.xml" the prefix is "out-": "out-12.xml" matches, while "out-.xml" has no digits and
    // "out-a.xml" has a letter.
    const std::string prefix = output.stem().string() + "-";
    const std::string stem = file.stem().string();
    return file.extension() == output.extension() && stem.size() > prefix.size() &&
           stem.starts_with(prefix) &&
           std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(prefix.size()), stem.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::filesystem::path> StaleUploadFiles(const std::filesystem::path& output,
                                                    std::size_t count) {
    const std::vector<std::filesystem::path> written = UploadFileNames(output, count);
    const auto writes = [&](const std::filesystem::path& file) {
        return std::ranges::find(written, file) != written.end();
    };
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    const std::filesystem::path folder =
        output.has_parent_path() ? output.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // Iterating "." yields paths such as "./out-1.xml"; the bare name is kept so that it
        // compares equal to names built from an output without a folder.
        std::filesystem::path file = output.has_parent_path() ? it->path() : it->path().filename();
        if (IsPartOf(file, output) && !writes(file)) {
            stale.push_back(std::move(file));
        }
    }
    std::ranges::sort(stale);
    // Inserted after the sort, so the unsplit file comes first whatever its name.
    if (count > 1 && std::filesystem::exists(output, error)) {
        stale.insert(stale.begin(), output);
    }
    return stale;
}

}  // namespace tesmar
