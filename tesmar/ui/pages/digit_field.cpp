/*
 * Builds a centred line edit, owned by the given parent, that takes digits only.
 */
#include "tesmar/ui/pages/digit_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace tesmar {

QLineEdit* NewDigitField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAlignment(Qt::AlignCenter);
    // The pattern also matches empty text, so a blank field stays acceptable.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

}  // namespace tesmar
