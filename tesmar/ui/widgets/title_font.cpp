#include "tesmar/ui/widgets/title_font.h"

#include <QWidget>

namespace tesmar {

int TitleHeight(int height) {
    // Integer arithmetic: 7/4 is exact, and C++ division truncates toward zero as the rule asks.
    return height * 7 / 4;
}

QFont TitleFont(const QFont& font) {
    QFont title(font);
    if (font.pixelSize() > 0) {
        title.setPixelSize(TitleHeight(font.pixelSize()));
    } else {
        // Fractional point sizes (9.75 pt) are enlarged before truncating, not after.
        title.setPointSize(static_cast<int>(font.pointSizeF() * 1.75));
    }
    return title;
}

void ApplyTitleFont(QWidget* title) {
    title->setFont(TitleFont(title->font()));
}

}  // namespace tesmar
