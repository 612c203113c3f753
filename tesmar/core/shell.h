#pragma once

#include <filesystem>

namespace tesmar {

// The desktop's "open" for a written file (the final protocol goes to the HTML viewer).
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual bool Open(const std::filesystem::path& file) = 0;
};

}  // namespace tesmar
