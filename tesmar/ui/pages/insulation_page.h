#pragma once

#include <array>

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QLineEdit;

namespace tesmar {

// Step 3: insulation resistance measured with a megohmmeter, at least 2 MOhm everywhere.
class CPage3 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage3(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    // In screen order: "земля"-К0, "земля"-К1, "земля"-К2, К0-К1.
    const std::array<QLineEdit*, 4>& Fields() const { return fields_; }

private:
    WizardContext& context_;
    std::array<QLineEdit*, 4> fields_{};
};

}  // namespace tesmar
