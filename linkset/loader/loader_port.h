#pragma once

#include <string>

#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"
#include "linkset/serial/serial_port.h"

namespace linkset {

// The link on a serial line: the line hands received bytes to the link, the link sends through
// the line.
class LoaderPort : public PortConnector {
public:
    explicit LoaderPort(TickSource& ticks) : line_(&link_), link_(ticks, line_) {}
    // The reader thread ends before the link stops and its tick goes away.
    ~LoaderPort() override { line_.Close(); }

    // Closes the line in use, opens this one at the loader's line parameters and starts the
    // link, or stops it when the line cannot be opened.
    bool Connect(const std::string& devicePath) override;

    LoaderLink& Link() { return link_; }
    const SerialPort& Line() const { return line_; }

private:
    // Declared first: the link sends through it, and it is closed before the link goes.
    SerialPort line_;
    LoaderLink link_;
};

}  // namespace linkset
