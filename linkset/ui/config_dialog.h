#pragma once

#include <QDialog>
#include <QFont>
#include <vector>

#include "linkset/flow/config_flow.h"
#include "linkset/flow/config_view.h"
#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"
#include "linkset/serial/port_names.h"

class QLabel;

namespace linkset {

class MessageBoxes;
class PortPanel;
class SettingsPanel;

// The program's one window: the port panel until the recorder's loader has answered and been
// read, then the settings panel. It shows what ConfigFlow decides.
class ConfigDialog : public QDialog, public ConfigView {
public:
    struct Seams {
        // The loader link and what opens its line: a loader port, or a test's scripted link.
        LoaderLink& link;
        PortConnector& connector;
        TickSource& stepTicks;
        MessageBoxes& messages;
        std::vector<PortEntry> ports;
    };

    explicit ConfigDialog(Seams seams, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    void SetProgress(int percent) override;
    void ShowPortPanel() override;
    void ShowSettings(const SettingsValues& values) override;
    void ShowMessage(const Message& message, std::function<void()> answered) override;

protected:
    // Enter and Esc reach the focused control only: they neither press a button nor close.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnPortChosen(int index);
    void OnWriteClicked();

    TickSource& stepTicks_;
    MessageBoxes& messages_;
    std::vector<PortEntry> ports_;
    QLabel* heading_;
    QFont headingFont_;
    PortPanel* portPanel_;
    SettingsPanel* settingsPanel_;
    ConfigFlow flow_;
};

}  // namespace linkset
