/*
 * Each typed line becomes calls on one LoaderLine and a reply text to print. The first word picks
 * the branch, and a word whose argument is missing or out of range mostly falls through to the
 * help text at the end. Nothing is remembered between lines, and locking is left to LoaderLine,
 * which takes its mutex per call.
 */
#include "emulators/loader/control_commands.h"

#include <sstream>

namespace emu {
namespace {

constexpr const char* kHelp =
    "commands: on | off | silent | talk | drop N | garble N | protect | unprotect | "
    "version ABCD | blocks N | "
    "cell ADDRESS [VALUE] | checksum | quit";

// The caller must pass at least four characters, as the length is not checked here.
LoaderIdentity WithVersion(LoaderIdentity identity, const std::string& text) {
    for (std::size_t i = 0; i < identity.version.size(); ++i) {
        identity.version[i] = static_cast<std::uint8_t>(text[i]);
    }
    return identity;
}

}  // namespace

std::string ExecuteControlCommand(LoaderLine& line, const std::string& commandLine) {
    std::istringstream in(commandLine);
    std::string word;
    in >> word;
    long number = 0;
    if (word == "on") {
        line.SwitchOn();
        return "switched on";
    }
    if (word == "off") {
        line.SwitchOff();
        return "switched off";
    }
    if (word == "silent" || word == "talk") {
        line.SetSilent(word == "silent");
        return word == "silent" ? "silent" : "talking";
    }
    if ((word == "drop" || word == "garble") && in >> number && number >= 0) {
        (word == "drop" ? line.LoseAnswers(int(number)) : line.GarbleAnswers(int(number)));
        return word + " " + std::to_string(number) + " answers";
    }
    if (word == "protect" || word == "unprotect") {
        line.SetWriteProtected(word == "protect");
        return word == "protect" ? "writes ignored" : "writes kept";
    }
    std::string text;
    if (word == "version" && in >> text && text.size() == 4) {
        // Starting from the current identity keeps the block count; reading and setting are two
        // separate lock takes.
        line.SetIdentity(WithVersion(line.Identity(), text));
        return "version " + text;
    }
    if (word == "blocks" && in >> number && number >= 0 && number <= 0xFFFF) {
        auto identity = line.Identity();
        identity.blockCount = static_cast<std::uint16_t>(number);
        line.SetIdentity(identity);
        return "blocks " + std::to_string(number);
    }
    if (word == "cell" && in >> number && number >= 0 && number <= 0xFFFF) {
        const auto address = static_cast<std::uint16_t>(number);
        long value = 0;
        // A missing or non-numeric value makes the extraction fail, which turns the command into a
        // plain read. The range is checked before the cast, since 256 would otherwise be stored as
        // 0.
        if (in >> value) {
            if (value < 0 || value > 255) {
                return "a cell holds 0..255";
            }
            line.SetCell(address, static_cast<std::uint8_t>(value));
        }
        return "cell " + std::to_string(address) + " = " + std::to_string(line.Cell(address));
    }
    if (word == "checksum") {
        // The empty optional must be told apart from false: it means no verdict exists yet.
        const auto good = line.LastChecksumGood();
        return !good ? "no last block written" : (*good ? "checksum good" : "checksum bad");
    }
    return kHelp;
}

}  // namespace emu
