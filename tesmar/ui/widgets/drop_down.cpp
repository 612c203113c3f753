#include "tesmar/ui/widgets/drop_down.h"

#include <QComboBox>

namespace tesmar {

void LimitDropDown(QComboBox* list) {
    list->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    list->setMaxVisibleItems(kDropDownRows);
}

}  // namespace tesmar
