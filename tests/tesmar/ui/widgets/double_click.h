#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

namespace tesmar::testing {

// A double click on a view, sent straight to it: the press and the double click a mouse gives,
// without the application's own pairing of clicks by time, which would join consecutive ones.
inline void DoubleClickAt(QAbstractItemView& view, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
}

inline void DoubleClickRow(QAbstractItemView& view, int row) {
    DoubleClickAt(view, view.visualRect(view.model()->index(row, 0)).center());
}

}  // namespace tesmar::testing
