#pragma once

namespace tesmar {

class WizardPage;

// Step 10 (dips) with its title and controls.
// Their work with the recorder is not there yet: the controls that would start it are
// disabled, and Next passes.
WizardPage* NewPendingStepPage(int index);

}  // namespace tesmar
