#pragma once

namespace tesmar {

class WizardPage;

// Steps 7 to 9 (clock, triangle, star) with their titles and controls.
// Their work with the recorder is not there yet: the controls that would start it are
// disabled, and Next passes.
WizardPage* NewPendingStepPage(int index);

}  // namespace tesmar
