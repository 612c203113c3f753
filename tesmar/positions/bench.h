#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/link/line_settings.h"
#include "tesmar/recorder/connection_settings.h"
#include "tesmar/recorder/recorder_line.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

inline constexpr int kMaxPositions = 8;

// One position of the bench as the operator sets it: its number (1..8) and the connection
// page's settings for its recorder. The port is the line: positions on one port share it, each
// with its own Modbus address.
struct PositionSettings {
    int number = 1;
    ConnectionSettings connection;
};

// The line a position's settings open ("PORT,BAUD,E,7,2", as the connection page opens it).
LineSettings LineOf(const ConnectionSettings& connection);

// What is wrong with the bench's settings, one operator's text each, in position order; empty
// when the bench can be built: numbers 1..8 each once, one address per recorder on a line, one
// speed per line, and every line able to read all its positions within a tick.
std::vector<std::string> BenchProblems(const std::vector<PositionSettings>& positions);

// "Место N: " and the text: how a message of one position names it.
std::string PositionText(int number, const std::string& text);

// A position's part in the bench's runs.
enum class PositionState {
    Running,   // takes part in the runs
    LeftOut,   // failed a manual check: keeps its record, takes no part in the runs
    TakenOut,  // its recorder failed during a run; Fault() says how
};

// One recorder of the bench with its own record, signal states and session.
class BenchPosition {
public:
    BenchPosition(const PositionSettings& settings, RecorderLine& line, OperatorPrompts& prompts);
    BenchPosition(const BenchPosition&) = delete;
    BenchPosition& operator=(const BenchPosition&) = delete;

    int Number() const { return settings_.number; }
    const ConnectionSettings& Connection() const { return settings_.connection; }
    RecorderSession& Session() { return session_; }

    PositionState State() const { return state_; }
    bool Runs() const { return state_ == PositionState::Running; }
    // The message that took the position out, naming it.
    const std::string& Fault() const { return fault_; }
    void LeaveOut();
    void TakeOut(std::string fault);
    // Back into the runs (the operator fixed it and connected again).
    void PutBack();

    VerificationRecord record;
    // Its manual checks and climate, as the pages fill them in for it.
    StepResults steps;
    SignalStateTable states;
    // The next block of its recorder's event log to read; 0 once a recording has started.
    int eventBlock = 0;

private:
    PositionSettings settings_;
    RecorderSession session_;
    PositionState state_ = PositionState::Running;
    std::string fault_;
};

// The one operator of every position. Positions connect side by side, each showing the wait
// cursor for its own part: the cursor stays on until the last of them lets it go.
class BenchOperator final : public OperatorPrompts {
public:
    explicit BenchOperator(OperatorPrompts& prompts) : prompts_(prompts) {}

    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override {
        return prompts_.Message(text, icon, buttons, caption);
    }
    std::optional<std::uint32_t> Password() override { return prompts_.Password(); }
    std::int32_t SerialNumber() override { return prompts_.SerialNumber(); }
    void SetWaitCursor(bool on) override;

private:
    OperatorPrompts& prompts_;
    int waiting_ = 0;
};

// The bench: its positions in number order and one line per port, shared by the positions on it.
class Bench {
public:
    // Makes the worker of a line (the window's worker thread, a test's line).
    using LineMaker = std::function<std::unique_ptr<RecorderLine>(const LineSettings&)>;

    // The settings must pass BenchProblems (std::invalid_argument otherwise).
    Bench(std::vector<PositionSettings> positions, OperatorPrompts& prompts,
          const LineMaker& makeLine);

    std::vector<BenchPosition*> Positions() const;
    // The positions that take part in the runs.
    std::vector<BenchPosition*> Running() const;
    BenchPosition* Position(int number) const;
    RecorderLine& Line(const std::string& port) const;

private:
    BenchOperator operator_;
    // Lines before positions: the positions' sessions refer to them.
    std::map<std::string, std::unique_ptr<RecorderLine>> lines_;
    std::vector<std::unique_ptr<BenchPosition>> positions_;
};

// After identification: a recorder's serial number seen on two running positions refuses the
// bench; one operator's text for each later position with an earlier one's number.
std::vector<std::string> SerialNumberProblems(const Bench& bench);

}  // namespace tesmar
