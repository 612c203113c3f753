#pragma once

#include <QFont>

class QWidget;

namespace tesmar {

// A page title is 1.75 times the height of the page's own font, truncated toward zero.
int TitleHeight(int height);

// The font description with its height (pixel size where set, else point size) enlarged for a
// title; everything else (family, weight, style) stays as it was.
QFont TitleFont(const QFont& font);

// Sets the title font on a page's title control, from the font the control has now.
void ApplyTitleFont(QWidget* title);

}  // namespace tesmar
