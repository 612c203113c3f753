#pragma once

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QComboBox;

namespace tesmar {

// Step 1: air temperature and humidity; outside 15-25 °C or 30-80 % the verification stops.
class CPage1 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage1(WizardContext& context, QWidget* parent = nullptr);

    NextVerdict OnWizardNext() override;

    QComboBox* TemperatureList() const { return temperature_; }

private:
    WizardContext& context_;
    QComboBox* temperature_;
    QComboBox* humidity_;
};

}  // namespace tesmar
