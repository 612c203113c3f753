#pragma once

namespace tesmar {

class WizardPage;
struct WizardContext;

// The page of a wizard index, built on its first visit.
WizardPage* MakeWizardPage(int index, WizardContext& context);

}  // namespace tesmar
