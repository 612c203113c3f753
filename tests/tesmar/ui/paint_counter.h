#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace tesmar::testing {

// Counts the paint events a window receives, to show that it keeps painting.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* window) { window->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

}  // namespace tesmar::testing
