#pragma once

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QComboBox;

namespace tesmar {

// Wizard index 0: the kind of verification, which decides the route and the tolerances.
class CIntroPage : public WizardPage {
    Q_OBJECT

public:
    explicit CIntroPage(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    QComboBox* KindList() const { return kind_; }

private:
    WizardContext& context_;
    QComboBox* kind_;
};

}  // namespace tesmar
