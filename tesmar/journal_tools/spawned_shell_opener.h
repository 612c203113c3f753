#pragma once

#include "tesmar/core/shell.h"

namespace tesmar {

// The desktop's "open" from a program without a window: xdg-open, started with the file as its
// one argument (no shell in between) and left to run.
class SpawnedShellOpener final : public ShellOpener {
public:
    bool Open(const std::filesystem::path& file) override;
};

}  // namespace tesmar
