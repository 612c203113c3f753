#pragma once

// Test doubles of the logic's seams, shared by every test suite of the wizard.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/profile.h"
#include "tesmar/core/shell.h"

namespace tesmar::testing {

// A clock that moves only when the test (or a fake line standing in for silence) moves it.
class FakeClock final : public Clock {
public:
    LocalTime now{2026, 12, 15, 9, 5, 0};
    std::chrono::steady_clock::time_point monotonic{};

    LocalTime Now() const override { return now; }
    std::chrono::steady_clock::time_point Monotonic() const override { return monotonic; }
    // Window timers run this many times faster than the delays they stand for, so that a UI test
    // goes through a minute-long run in a fraction of a second.
    int timerSpeedUp = 1;
    std::chrono::milliseconds TimerInterval(std::chrono::milliseconds delay) const override {
        return delay / timerSpeedUp;
    }
};

// Answers prompts from scripted queues and records every message shown.
class ScriptedPrompts final : public OperatorPrompts {
public:
    struct Shown {
        std::string text;
        MessageIcon icon;
        MessageButtons buttons;
        std::string caption;
    };

    std::deque<Answer> answers;  // empty queue: Ok / Yes / Retry as the buttons allow
    std::deque<std::optional<std::uint32_t>> passwords;  // empty queue: Cancel
    std::deque<std::int32_t> serialNumbers;              // empty queue: 1
    std::vector<Shown> shown;
    int passwordPrompts = 0;
    int serialPrompts = 0;
    bool waitCursor = false;
    // Called with every message as it is shown, to see what else goes on at that moment.
    std::function<void(const std::string&)> onMessage;

    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override {
        shown.push_back({text, icon, buttons, caption});
        if (onMessage) {
            onMessage(text);
        }
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (buttons) {
            case MessageButtons::YesNo:
                return Answer::Yes;
            case MessageButtons::RetryCancel:
                return Answer::Retry;
            default:
                return Answer::Ok;
        }
    }
    std::optional<std::uint32_t> Password() override {
        ++passwordPrompts;
        if (passwords.empty()) {
            return std::nullopt;
        }
        const auto p = passwords.front();
        passwords.pop_front();
        return p;
    }
    std::int32_t SerialNumber() override {
        ++serialPrompts;
        if (serialNumbers.empty()) {
            return 1;
        }
        const auto n = serialNumbers.front();
        serialNumbers.pop_front();
        return n;
    }
    void SetWaitCursor(bool on) override { waitCursor = on; }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& s : shown) {
            texts.push_back(s.text);
        }
        return texts;
    }
};

class RecordingShell final : public ShellOpener {
public:
    std::vector<std::filesystem::path> opened;
    bool succeed = true;
    bool Open(const std::filesystem::path& file) override {
        opened.push_back(file);
        return succeed;
    }
};

class MemoryProfile final : public Profile {
public:
    std::map<std::string, std::string> values;
    std::string GetString(const std::string& name, const std::string& fallback) const override {
        const auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
    void SetString(const std::string& name, const std::string& value) override {
        values[name] = value;
    }
};

}  // namespace tesmar::testing
