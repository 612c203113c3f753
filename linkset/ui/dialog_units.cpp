#include "linkset/ui/dialog_units.h"

#include <QFontMetricsF>

#include <cmath>

namespace linkset {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unitX_ = metrics.horizontalAdvance(alphabet) / alphabet.size() / 4.0;
    unitY_ = metrics.height() / 8.0;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {static_cast<int>(std::lround(x * unitX_)), static_cast<int>(std::lround(y * unitY_)),
            static_cast<int>(std::lround(width * unitX_)),
            static_cast<int>(std::lround(height * unitY_))};
}

}  // namespace linkset
