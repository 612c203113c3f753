/*
 * Ties the link to the line: an opened device lets an idle link begin polling, a failed open
 * abandons any running command.
 */
#include "linkset/loader/loader_port.h"

#include "linkset/loader/loader_protocol.h"

namespace linkset {

bool LoaderPort::Connect(const std::string& devicePath) {
    const bool opened = line_.Open(devicePath, loader::kBaudRate, loader::kParity,
                                   loader::kDataBits, loader::kStopBits);
    if (opened) {
        link_.Start();
    } else {
        link_.Stop();
    }
    return opened;
}

}  // namespace linkset
