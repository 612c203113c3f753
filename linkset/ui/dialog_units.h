#pragma once

#include <QFont>
#include <QRect>

namespace linkset {

// Layout is given in dialog units: a quarter of the font's average character width across,
// an eighth of its height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    QRect Rect(int x, int y, int width, int height) const;

private:
    double unitX_;
    double unitY_;
};

}  // namespace linkset
