#pragma once

// A verification through every page to Finish against the recorder emulator, as an operator at
// the bench runs it: the manual checks, the connection, the clock left as it is, the signals of
// the triangle, star and dips pages played on the calibrator, the instruments, the protocol.

#include <map>
#include <string>
#include <vector>

#include "tesmar/core/verification_record.h"
#include "tests/e2e/wizard_session.h"

namespace tesmar::testing {

struct WholeVerification {
    VerificationKind kind = VerificationKind::Primary;
    // Items measured on each of the three measurement pages, from the first; every item when
    // the page has fewer. In simulator mode the dips page reads nothing and the item states
    // are not checked.
    int itemsPerPage = kSignalCount;
    // Calibrator errors that fail a signal, by signal index: an emulator "error" command played
    // while that signal is measured.
    std::map<int, std::string> errors = {};
    // Emulator commands played once a third of a signal's readings are in, by signal index (the
    // line's latency or silence, say); they must leave the signal's outcome as it is.
    std::map<int, std::vector<std::string>> midRun = {};

    // Whether the plan measures the signal.
    bool Measures(int signal) const;
    // The state the plan leaves the signal's list item in, against the emulator.
    SignalState Expected(int signal) const;
};

// Runs the plan on a session still on its intro page, or on a verification carried on (its
// signals measured before are left as they are; one whose Finish was pressed before is only
// finished), up to and including Finish. Empty when every step went as planned, otherwise what
// went wrong.
std::string RunWholeVerification(WizardSession& s, const WholeVerification& plan);

}  // namespace tesmar::testing
