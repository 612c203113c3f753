#pragma once

#include <QString>

class QWidget;

namespace linkset {

enum class MessageIcon;

// Modal message boxes with one OK button; tests answer them without a window.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void Show(const QString& text, const QString& caption, MessageIcon icon) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(const QString& text, const QString& caption, MessageIcon icon) override;

private:
    QWidget* parent_;
};

}  // namespace linkset
