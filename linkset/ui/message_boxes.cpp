#include "linkset/ui/message_boxes.h"

#include <QMessageBox>

#include "linkset/flow/messages.h"

namespace linkset {

void QtMessageBoxes::Show(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace linkset
