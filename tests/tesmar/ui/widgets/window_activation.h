#pragma once

#include <QTest>
#include <QWidget>

namespace tesmar::testing {

// Shows the window and makes it the active one; false when the platform never did.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The operator switches to another window and back: the window is activated anew.
inline bool ActivateAgain(QWidget& window) {
    QWidget other;
    if (!ShowActive(other)) {
        return false;
    }
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace tesmar::testing
