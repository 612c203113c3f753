#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace tesmar::testing {

// What a command-line program did, as a user at a shell would see it.
struct ProgramRun {
    int exitCode;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program with the arguments (already quoted for the shell); its output is caught in
// files in `folder`.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                             const std::filesystem::path& folder) {
    const auto out = folder / "out";
    const auto err = folder / "err";
    const std::string command =
        "'" + program + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
}

}  // namespace tesmar::testing
