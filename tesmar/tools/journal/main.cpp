// The lab's journal of verifications from the command line.

#include "program_info.h"

#include <iostream>
#include <string>
#include <vector>

#include "tesmar/journal_qt/wizard_journal_setting.h"
#include "tesmar/journal_tools/journal_command.h"
#include "tesmar/journal_tools/spawned_shell_opener.h"

int main(int argc, char** argv) {
    const std::string usage = tesmar::JournalCommandUsage() + "\n";
    // A request for help or the version ends the program here, before the opener and the clock are
    // created.
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, usage.c_str())) {
        return *answered;
    }
    tesmar::SpawnedShellOpener opener;
    const tesmar::SystemClock clock;
    // The program name is left out of the arguments, and the command's return value becomes the
    // exit status.
    return tesmar::RunJournalCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr, opener, clock, tesmar::WizardJournalSetting());
}
