#pragma once

#include <span>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tesmar {

// A label that breaks its text into lines to fit the page, as instructions and captions need.
QLabel* NewWrappedLabel(const char* text, QWidget* parent);

// A page's instructions, one wrapped label per paragraph, in order.
void AddInstructions(QVBoxLayout* area, std::span<const char* const> instructions, QWidget* parent);

}  // namespace tesmar
