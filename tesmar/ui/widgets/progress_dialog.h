#pragma once

#include <QDialog>
#include <QString>
#include <utility>

class QProgressBar;

namespace tesmar {

// Shows a timed operation of a measurement page. The dialog has no timer of its own: its owner
// steps it once a second and ends it with accept() when Position() reaches the upper limit of
// Range(). Cancel, Esc or closing the window end it with reject().
class CProcess : public QDialog {
    Q_OBJECT

public:
    // duration: the number of steps (seconds) the operation takes; below 0 counts as 0.
    CProcess(const QString& text, int duration, QWidget* parent = nullptr);

    // Advances the bar by one step; it stays at the upper limit once there.
    void Step();
    int Position() const;
    // The bar's limits: 0 and the duration.
    std::pair<int, int> Range() const;

private:
    int duration_;
    int position_ = 0;
    QProgressBar* bar_;
};

}  // namespace tesmar
