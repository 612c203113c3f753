#include "linkset/loader/loader_port.h"

#include "linkset/loader/loader_protocol.h"

namespace linkset {

bool LoaderPort::Connect(const std::string& devicePath) {
    const bool opened =
        Open(devicePath, loader::kBaudRate, loader::kParity, loader::kDataBits, loader::kStopBits);
    if (opened) {
        Start();
    } else {
        Stop();
    }
    return opened;
}

void LoaderPort::SendByte(std::uint8_t byte) {
    LoaderLink::SendByte(byte);
    Write(&byte, 1);
}

}  // namespace linkset
