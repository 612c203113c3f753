#pragma once

#include <QFont>
#include <QSize>

namespace tesmar {

// Converts the page layouts' dialog units into pixels for a given font, so that pictures,
// strips and pages keep their proportions whatever font and screen the desktop uses.
// A horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its line height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QSize Size(int widthUnits, int heightUnits) const { return {X(widthUnits), Y(heightUnits)}; }

private:
    int baseWidth_;
    int baseHeight_;
};

}  // namespace tesmar
