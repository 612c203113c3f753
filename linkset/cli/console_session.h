/*
 * Declares the exit codes of the console program and a session that owns the tick source, the port
 * and the flow and is itself the view to which the flow reports.
 */
#pragma once

#include <iosfwd>

#include "linkset/cli/cli_options.h"
#include "linkset/flow/config_flow.h"
#include "linkset/flow/config_view.h"
#include "linkset/loader/loader_port.h"

namespace linkset {

enum CliExit : int {
    kCliOk = 0,
    kCliReadBackDiffers = 1,
    // Also returned when the port cannot be opened.
    kCliBadInput = 2,
    kCliNotVm714 = 3,
    kCliNoLoader = 4,
};

// The dialog's procedure on a console: the same flow, its timers run by a plain loop.
class ConsoleSession : public ConfigView {
public:
    // Keeps references to all three arguments, so they must outlive the session.
    ConsoleSession(const CliOptions& options, std::ostream& out, std::ostream& err);

    int Run();

    void SetProgress(int percent) override;
    void ShowPortPanel() override {}
    void ShowSettings(const SettingsValues& /*values*/) override {}
    void ShowMessage(const Message& message, std::function<void()> answered) override;
    void SettingsRead(const SettingsValues& values) override;

private:
    enum class Phase { Reading, Writing, ReadingBack, Finished };

    void PrintValues(const SettingsValues& values);
    void Finish(int exitCode);
    SettingsValues Wanted(const SettingsValues& read) const;

    const CliOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    // The order of these three matters: the port is built on the ticks and the flow on the port.
    ManualTickSource linkTicks_;
    LoaderPort port_{linkTicks_};
    ConfigFlow flow_{port_.Link(), port_, *this};
    Phase phase_ = Phase::Reading;
    int exitCode_ = kCliOk;
    // No real percentage, so the first one is printed even when it is 0.
    int progress_ = -1;
    bool writeStarted_ = false;
    SettingsValues wanted_;
};

}  // namespace linkset
