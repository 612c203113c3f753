#pragma once

#include <array>

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QLineEdit;

namespace tesmar {

// Step 5: resistance (at least 500 kOhm) and capacitance (at most 200 pF) of the inputs.
class CPage4 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage4(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    // Resistances К0-К1, К2-К3, К4-К5, then the capacitances in the same order.
    const std::array<QLineEdit*, 6>& Fields() const { return fields_; }

private:
    WizardContext& context_;
    std::array<QLineEdit*, 6> fields_{};
};

}  // namespace tesmar
