#pragma once

#include <memory>

#include "tesmar/recorder/connection_settings.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QComboBox;

namespace tesmar {

// Step 6: the operator picks the line and the recorder's address; Next connects to the recorder
// and the wizard goes on once the recorder has answered.
class CPage6 : public WizardPage {
    Q_OBJECT

public:
    // Offers the lines this machine has, and the ones named in its extra-ports variable.
    explicit CPage6(WizardContext& context, QWidget* parent = nullptr);
    // The settings last copied from the controls outlive the run.
    ~CPage6() override;

    NextVerdict OnWizardNext() override;

    QComboBox* AddressList() const { return address_; }
    QComboBox* PortList() const { return port_; }
    QComboBox* BitRateList() const { return bitRate_; }
    const ConnectionSettings& Settings() const { return settings_; }

private:
    void CopyControls();

    WizardContext& context_;
    ConnectionSettings settings_;
    std::unique_ptr<RecorderConnection> connection_;
    ProcedureRunner runner_;
    QComboBox* address_;
    QComboBox* port_;
    QComboBox* bitRate_;
    // Shown for the operator's reference only: the recorder line's frame is fixed.
    QComboBox* dataBits_;
    QComboBox* parity_;
    QComboBox* stopBits_;
};

}  // namespace tesmar
