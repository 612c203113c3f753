#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace linkset {

enum class MessageIcon;

// Message boxes with one OK button. Show returns at once, so the window's timer keeps running
// while a box is open; `answered`, when given, runs once the box has been closed.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void Show(const QString& text, const QString& caption, MessageIcon icon,
                      std::function<void()> answered) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(const QString& text, const QString& caption, MessageIcon icon,
              std::function<void()> answered) override;

private:
    QWidget* parent_;
};

}  // namespace linkset
