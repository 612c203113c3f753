#include "linkset/ui/message_boxes.h"

#include <QMessageBox>

#include "linkset/flow/messages.h"

namespace linkset {

void QtMessageBoxes::Show(const QString& text, const QString& caption, MessageIcon icon,
                          std::function<void()> answered) {
    // Qt shows the program's name in place of an empty title; a blank one stays blank.
    const QString title = caption.isEmpty() ? QStringLiteral(" ") : caption;
    auto* box =
        new QMessageBox(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                        title, text, QMessageBox::Ok, parent_);
    box->setObjectName(QStringLiteral("message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (answered) {
        QObject::connect(box, &QDialog::finished, box, [answered] { answered(); });
    }
    // Modal for the window, but not a nested loop inside the caller: the caller's timer slot
    // returns and the timer goes on ticking.
    box->open();
}

}  // namespace linkset
