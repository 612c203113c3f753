#pragma once

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QRadioButton;

namespace tesmar {

// Step 2: the operator confirms the outcome of the external inspection.
class CPage2 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage2(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    QRadioButton* NoButton() const { return no_; }
    QRadioButton* YesButton() const { return yes_; }

private:
    WizardContext& context_;
    QRadioButton* no_;
    QRadioButton* yes_;
};

}  // namespace tesmar
