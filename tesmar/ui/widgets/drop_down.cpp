/*
 * Bounds a combo box's popup in height by a row count and in width by the screen.
 */
#include "tesmar/ui/widgets/drop_down.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace tesmar {

void LimitDropDown(QComboBox* list) {
    list->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    list->setMaxVisibleItems(kDropDownRows);
}

// Call LimitDropDown first: the scroll bar's width counts only when entries exceed the row limit,
// as 51 do against 15.
void WidenDropDown(QComboBox* list) {
    QAbstractItemView* view = list->view();
    const int scrollBar =
        list->count() > list->maxVisibleItems()
            ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
            : 0;
    const int longest = view->sizeHintForColumn(0) + 2 * view->frameWidth() + scrollBar;
    view->setMinimumWidth(std::min(longest, list->screen()->availableGeometry().width()));
}

}  // namespace tesmar
