#pragma once

#include <QColor>

class QWidget;

namespace tesmar {

// Texts that warn the operator (a high-voltage warning, a first instruction) are pure red.
inline const QColor kWarningTextColour{255, 0, 0};

// Draws the widget's text in the warning colour; its background stays the page's own.
void ApplyWarningColour(QWidget* text);

}  // namespace tesmar
