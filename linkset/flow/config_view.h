#pragma once

#include <functional>

#include "linkset/flow/messages.h"
#include "linkset/flow/settings_cells.h"

namespace linkset {

// What the configuration flow shows; the dialog and the command-line tool each have one.
class ConfigView {
public:
    virtual ~ConfigView() = default;
    virtual void SetProgress(int percent) = 0;
    virtual void ShowPortPanel() = 0;
    virtual void ShowSettings(const SettingsValues& values) = 0;
    // Shows the message and returns at once, so the steps go on while it is open; `answered`,
    // when given, runs once the operator has closed it.
    virtual void ShowMessage(const Message& message, std::function<void()> answered) = 0;
    // Every completed reading of the three cells, also those the settings panel does not show.
    virtual void SettingsRead(const SettingsValues& /*values*/) {}
};

}  // namespace linkset
