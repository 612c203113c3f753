/*
 * Paints a single line along one edge of the widget, choosing the edge from the strip's
 * proportions.
 */
#include "tesmar/ui/widgets/title_underline.h"

#include <QPainter>

#include "tesmar/ui/widgets/dialog_units.h"

namespace tesmar {

CMyLine::CMyLine(QWidget* parent) : QWidget(parent) {
    // The width follows the layout, while the height stays at that of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CMyLine::sizeHint() const {
    // The strip the page layouts give the underline: 246 x 8 dialog units.
    return DialogUnits(font()).Size(246, 8);
}

void CMyLine::paintEvent(QPaintEvent* /*event*/) {
    const QRect area = rect();
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // Width 0 makes a cosmetic pen, one pixel wide under any scaling.
    painter.setPen(QPen(Qt::black, 0));
    if (area.width() < area.height()) {
        painter.drawLine(area.topLeft(), area.bottomLeft());
    } else {
        painter.drawLine(area.topLeft(), area.topRight());
    }
}

}  // namespace tesmar
