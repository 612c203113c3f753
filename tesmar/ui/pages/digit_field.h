#pragma once

class QLineEdit;
class QWidget;

namespace tesmar {

// A centred field for a measured value that accepts digits only, as the operator types them.
QLineEdit* NewDigitField(QWidget* parent);

}  // namespace tesmar
