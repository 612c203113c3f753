#pragma once

#include <string>
#include <vector>

#include "tesmar/checks/instruments_table.h"
#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QComboBox;
class QTreeWidget;

namespace tesmar {

// Step 11: the measuring instruments used. Three fields edit the selected row of a ten-row
// table as the operator types; names and last-verification texts are offered from the
// histories remembered in the profile, which are stored again when the page goes away.
class CPage11 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage11(WizardContext& context, QWidget* parent = nullptr);
    ~CPage11() override;

    QTreeWidget* Table() const { return list_; }
    QComboBox* NameField() const { return fields_[0]; }
    QComboBox* LastCheckField() const { return fields_[1]; }
    QComboBox* IntervalField() const { return fields_[2]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RowSelected();
    void Edit(int column, const QString& text);

    WizardContext& context_;
    InstrumentsTable table_;
    std::vector<std::string> names_;
    std::vector<std::string> lastChecks_;
    QTreeWidget* list_;
    std::array<QComboBox*, 3> fields_{};
    bool widthsSet_ = false;
};

}  // namespace tesmar
