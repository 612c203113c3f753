#include "linkset/loader/loader_port.h"

#include "linkset/loader/loader_protocol.h"

namespace linkset {

bool LoaderPort::Connect(std::uint8_t portIndex) {
    const bool opened =
        Open(portIndex, loader::kBaudRate, loader::kParity, loader::kDataBits, loader::kStopBits);
    StartOrStop(opened);
    return opened;
}

bool LoaderPort::Connect(const std::string& devicePath) {
    const bool opened =
        Open(devicePath, loader::kBaudRate, loader::kParity, loader::kDataBits, loader::kStopBits);
    StartOrStop(opened);
    return opened;
}

void LoaderPort::StartOrStop(bool opened) {
    if (opened) {
        Start();
    } else {
        Stop();
    }
}

void LoaderPort::SendByte(std::uint8_t byte) {
    LoaderLink::SendByte(byte);
    Write(&byte, 1);
}

}  // namespace linkset
