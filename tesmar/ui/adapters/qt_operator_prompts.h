#pragma once

#include <QPointer>
#include <QWidget>

#include "tesmar/core/operator_prompts.h"

namespace tesmar {

// The operator prompts as real dialogs: message boxes, CPassword, CSerialNum, the wait cursor.
class QtOperatorPrompts final : public OperatorPrompts {
public:
    explicit QtOperatorPrompts(QWidget* owner = nullptr);
    ~QtOperatorPrompts() override;

    QtOperatorPrompts(const QtOperatorPrompts&) = delete;
    QtOperatorPrompts& operator=(const QtOperatorPrompts&) = delete;

    // The window the dialogs belong to (the wizard sheet once it exists).
    void SetOwner(QWidget* owner) { owner_ = owner; }

    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override;
    std::optional<std::uint32_t> Password() override;
    std::int32_t SerialNumber() override;
    void SetWaitCursor(bool on) override;

private:
    QPointer<QWidget> owner_;
    bool waitCursor_ = false;
};

}  // namespace tesmar
