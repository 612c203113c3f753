#pragma once

#include <QFont>
#include <QSize>

namespace linkset {

// Sizes given in dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QSize Size(int width, int height) const { return {X(width), Y(height)}; }

private:
    double unitX_;
    double unitY_;
};

}  // namespace linkset
