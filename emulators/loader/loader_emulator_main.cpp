// The recorder's loader on a pseudo-terminal, driven by lines on standard input.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "emulators/loader/control_commands.h"
#include "emulators/loader/loader_line.h"

#include "program_info.h"

namespace {

// The symlink goes away also when the emulator is stopped by a signal.
char linkToRemove[4096] = {};

// Runs as a signal handler, so it keeps to unlink and _exit, which are async-signal-safe. No
// destructors run on this way out.
void RemoveLinkAndExit(int) {
    if (linkToRemove[0] != '\0') {
        unlink(linkToRemove);
    }
    _exit(0);
}

constexpr const char* kUsage =
    "usage: loader-emulator [--link PATH] [--on] [--loader-version ABCD] [--byte-time-us N]\n\n"
    "The recorder's loader on a pseudo-terminal, driven by lines on standard input.\n"
    "  --link PATH            make PATH a symbolic link to the pseudo-terminal\n"
    "  --on                   start with the recorder switched on\n"
    "  --loader-version ABCD  the four characters of the loader's version\n"
    "  --byte-time-us N       the time one byte takes on the line, microseconds\n";

void Usage() {
    std::cerr << kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, kUsage)) {
        return *answered;
    }
    std::string link;
    bool on = false;
    emu::LoaderIdentity identity;
    long byteTime = emu::LoaderLine::kLineByteTime.count();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // An option lacking its value fails this test, matches no later branch and ends in the
        // usage text with exit code 2; a version that is not four characters long does the same.
        if (arg == "--link" && hasValue) {
            link = argv[++i];
        } else if (arg == "--on") {
            on = true;
        } else if (arg == "--loader-version" && hasValue && std::string(argv[i + 1]).size() == 4) {
            const std::string text = argv[++i];
            for (std::size_t k = 0; k < 4; ++k) {
                identity.version[k] = static_cast<std::uint8_t>(text[k]);
            }
        } else if (arg == "--byte-time-us" && hasValue) {
            char* end = nullptr;
            byteTime = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot use, so "382x" leaves end at the x and
            // is refused. Zero is accepted and switches the pacing off.
            if (*end != '\0' || byteTime < 0) {
                Usage();
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }

    // The line comes before the link because the device path is known only once the
    // pseudo-terminal exists. Its thread serves from here on, though the recorder is still off.
    emu::LoaderLine line(identity, std::chrono::microseconds(byteTime));
    if (!link.empty()) {
        std::error_code error;
        // create_symlink fails on an existing name, so an old link goes first. The outcome of the
        // removal is not looked at: the next call overwrites the error.
        std::filesystem::remove(link, error);
        std::filesystem::create_symlink(line.DevicePath(), link, error);
        if (error) {
            std::cerr << "loader-emulator: cannot link " << link << ": " << error.message() << "\n";
            return 1;
        }
        // The array starts zeroed and at most 4095 characters are copied, so it stays terminated.
        // It is filled before the handlers are installed, because they read it.
        link.copy(linkToRemove, sizeof linkToRemove - 1);
    }
    signal(SIGINT, RemoveLinkAndExit);
    signal(SIGTERM, RemoveLinkAndExit);
    signal(SIGHUP, RemoveLinkAndExit);
    if (on) {
        line.SwitchOn();
    }
    std::cout << "loader-emulator: line " << line.DevicePath()
              << (link.empty() ? "" : " linked as " + link) << (on ? ", on" : ", off") << "\n"
              << std::flush;

    std::string command;
    while (std::getline(std::cin, command) && command != "quit") {
        if (command.empty()) {
            continue;
        }
        std::cout << emu::ExecuteControlCommand(line, command) << "\n" << std::flush;
    }
    // Without standard input (started in the background) keep serving until killed.
    if (!std::cin && command != "quit" && !isatty(STDIN_FILENO)) {
        // The main thread sleeps while the line's own thread goes on answering. SIGINT, SIGTERM
        // and SIGHUP end the process inside the handler, which also removes the link.
        pause();
    }
    if (!link.empty()) {
        std::error_code error;
        std::filesystem::remove(link, error);
    }
    return 0;
}
