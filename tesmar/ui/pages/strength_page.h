#pragma once

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QCheckBox;

namespace tesmar {

// Step 4: the test voltage applied for a minute; the operator confirms the insulation held.
class CPage5 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage5(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    QCheckBox* WithstoodBox() const { return withstood_; }

private:
    WizardContext& context_;
    QCheckBox* withstood_;
};

}  // namespace tesmar
