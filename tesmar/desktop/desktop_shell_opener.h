#pragma once

#include "tesmar/core/shell.h"

namespace tesmar {

// Opens a written file with the program the desktop associates with its type.
class DesktopShellOpener final : public ShellOpener {
public:
    bool Open(const std::filesystem::path& file) override;
};

}  // namespace tesmar
