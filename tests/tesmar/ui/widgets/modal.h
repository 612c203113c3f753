#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tesmar::testing {

// Runs `act` on the modal window once a following exec() has shown it, so a test can look at a
// modal dialog and answer it without any real waiting.
inline void WhenModalShows(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window was shown";
            return;
        }
        act(modal);
    });
}

}  // namespace tesmar::testing
