/*
 * Makes word-wrapped text labels for the pages, singly or as a run added to the end of a layout.
 */
#include "tesmar/ui/pages/wrapped_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tesmar {

QLabel* NewWrappedLabel(const char* text, QWidget* parent) {
    // The bytes are decoded as UTF-8, so callers must pass text in that encoding.
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

void AddInstructions(QVBoxLayout* area, std::span<const char* const> instructions,
                     QWidget* parent) {
    for (const char* instruction : instructions) {
        area->addWidget(NewWrappedLabel(instruction, parent));
    }
}

}  // namespace tesmar
