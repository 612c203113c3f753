#pragma once

#include <QWidget>

namespace tesmar {

// The thin black line under a page title: drawn along the top edge of the strip, or down its
// left edge when the strip is taller than wide. Nothing else is painted.
class CMyLine : public QWidget {
    Q_OBJECT

public:
    explicit CMyLine(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tesmar
