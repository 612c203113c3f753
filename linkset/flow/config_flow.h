#pragma once

#include <string_view>

#include "linkset/flow/config_view.h"
#include "linkset/flow/settings_cells.h"
#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"
#include "linkset/serial/port_names.h"

namespace linkset {

// The configuration procedure: connect on a chosen port, check the model, read the three
// settings cells, show them and write the operator's values. Step() runs every 100 ms; each
// request carries the tag of the step that follows it.
class ConfigFlow {
public:
    static constexpr int kStepMilliseconds = 100;

    ConfigFlow(LoaderLink& link, PortConnector& connector, ConfigView& view);

    void Step();
    void ChoosePort(const PortEntry& port);
    // A list index below 0 is an empty selection. Returns whether the write was started.
    bool Write(int speedIndex, int frameModeIndex, std::string_view addressText);

private:
    void ShowPortPanel();
    void ShowSettings();
    void Say(MessageId id);

    LoaderLink& link_;
    PortConnector& connector_;
    ConfigView& view_;
    // Also the buffers the link reads into and writes from.
    SettingsValues values_;
    // Keeps a second "not a ВМ7.14" box away while one is open.
    bool notVm714Open_ = false;
    bool portPanelShown_ = false;
};

}  // namespace linkset
