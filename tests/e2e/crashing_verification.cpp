// One start of the wizard in a whole primary verification kept on disk, as the crash test kills
// and restarts it: it carries on whatever an earlier start left, and runs to Finish.
//
//   crashing_verification DATA_FOLDER PROTOCOL_BASE
//
// Exit status 0 once Finish has written the protocol; what went wrong on standard error.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/crash_plan.h"
#include "tests/e2e/whole_verification.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crashing_verification DATA_FOLDER PROTOCOL_BASE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    using namespace tesmar::testing;
    WizardSession session({}, {}, KeptVerification{argv[1], argv[2]});
    const std::string failure = RunWholeVerification(session, kCrashPlan);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
