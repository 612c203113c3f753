#pragma once

#include <cstdint>
#include <string>

#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"
#include "linkset/serial/serial_port.h"

namespace linkset {

// The link on a serial line: received bytes go to the engine, sent bytes to the line.
class LoaderPort : public SerialPort, public LoaderLink, public PortConnector {
public:
    explicit LoaderPort(TickSource& ticks) : LoaderLink(ticks) {}
    // The reader thread ends before the link stops and its tick goes away.
    ~LoaderPort() override { Close(); }

    // Closes the line in use, opens this one at the loader's line parameters and starts the
    // link, or stops it when the line cannot be opened.
    bool Connect(const std::string& devicePath) override;

    void OnByteReceived(std::uint8_t byte) override { LoaderLink::OnByteReceived(byte); }

protected:
    void SendByte(std::uint8_t byte) override;
};

}  // namespace linkset
