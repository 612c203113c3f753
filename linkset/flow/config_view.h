#pragma once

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
    // Returns when the operator has answered.
    virtual void ShowMessage(const Message& message) = 0;
    // Every completed reading of the three cells, also those the settings panel does not show.
    virtual void SettingsRead(const SettingsValues& /*values*/) {}
};

}  // namespace linkset
