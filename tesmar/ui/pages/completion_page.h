#pragma once

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QCheckBox;

namespace tesmar {

// The last page: the high-voltage reminder and the choice to write the protocol at Finish.
class CCompletionPage : public WizardPage {
    Q_OBJECT

public:
    explicit CCompletionPage(WizardContext& context, QWidget* parent = nullptr);

    bool OnWizardFinish() override;

    QCheckBox* OutputBox() const { return output_; }

private:
    WizardContext& context_;
    QCheckBox* output_;
};

}  // namespace tesmar
