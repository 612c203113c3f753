/*
 * Converts dialog units to pixels for one font, measured once at construction and rounded to the
 * nearest pixel.
 */
#include "linkset/ui/dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

namespace linkset {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // With letters averaging 8 pixels, unitX_ is 2 and X(7) gives 14.
    unitX_ = metrics.horizontalAdvance(alphabet) / alphabet.size() / 4.0;
    unitY_ = metrics.height() / 8.0;
}

int DialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * unitX_));
}

int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * unitY_));
}

}  // namespace linkset
