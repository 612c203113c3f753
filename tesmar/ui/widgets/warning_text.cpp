/*
 * Recolours a widget's text through its palette, leaving the Disabled group unchanged so that
 * disabled text keeps its usual look.
 */
#include "tesmar/ui/widgets/warning_text.h"

#include <QPalette>
#include <QWidget>

namespace tesmar {

void ApplyWarningColour(QWidget* text) {
    QPalette palette = text->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, kWarningTextColour);
        palette.setColor(group, QPalette::Text, kWarningTextColour);
    }
    text->setPalette(palette);
}

}  // namespace tesmar
