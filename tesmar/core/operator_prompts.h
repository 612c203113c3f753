#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tesmar {

// Every message box of the wizard carries this caption.
inline constexpr const char* kMessageCaption = "Поверка";

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// What the logic asks of the operator. The Qt layer shows real dialogs; tests script the answers.
class OperatorPrompts {
public:
    virtual ~OperatorPrompts() = default;

    virtual Answer Message(const std::string& text, MessageIcon icon,
                           MessageButtons buttons = MessageButtons::Ok,
                           const std::string& caption = kMessageCaption) = 0;

    // The password dialog: the 8-digit value (high half digits 1-4, low half digits 5-8),
    // or nothing when the operator cancelled.
    virtual std::optional<std::uint32_t> Password() = 0;

    // The serial-number dialog; it has no Cancel, so it always yields a number.
    virtual std::int32_t SerialNumber() = 0;

    // Shown while a synchronous call to the recorder blocks the window.
    virtual void SetWaitCursor(bool on) = 0;
};

// Shows the wait cursor while a blocking call (or a pass of a blocking loop) runs.
class WaitCursor {
public:
    explicit WaitCursor(OperatorPrompts& prompts) : prompts_(prompts) {
        prompts_.SetWaitCursor(true);
    }
    ~WaitCursor() { prompts_.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    OperatorPrompts& prompts_;
};

}  // namespace tesmar
