#include "tesmar/journal_tools/spawned_shell_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace tesmar {

bool SpawnedShellOpener::Open(const std::filesystem::path& file) {
    std::string program = "xdg-open";
    std::string argument = file.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // xdg-open hands the file to the viewer and returns; its status says whether it could.
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tesmar
