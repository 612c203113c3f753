#pragma once

namespace tesmar {

class WizardPage;

// Steps 8 to 10 (triangle, star, dips) with their titles and controls.
// Their work with the recorder is not there yet: the controls that would start it are
// disabled, and Next passes.
WizardPage* NewPendingStepPage(int index);

}  // namespace tesmar
