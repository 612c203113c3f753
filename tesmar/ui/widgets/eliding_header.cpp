/*
 * Shortens column titles as each header section's style option is prepared, so the text follows
 * the section's current width.
 */
#include "tesmar/ui/widgets/eliding_header.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace tesmar {

ElidingHeader::ElidingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The margin is taken off both sides: a 100 pixel section with a margin of 4 leaves 92 for the
    // title.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    option->text =
        fontMetrics().elidedText(option->text, Qt::ElideRight, sectionSize(logicalIndex) - margins);
}

}  // namespace tesmar
