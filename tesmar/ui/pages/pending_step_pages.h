#pragma once

namespace tesmar {

class WizardPage;

// Steps 7 and 10 (clock, dips) with their titles and controls.
// Their work with the recorder is not there yet: the controls that would start it are
// disabled, and Next passes.
WizardPage* NewPendingStepPage(int index);

}  // namespace tesmar
