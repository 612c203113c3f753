#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "emulators/loader/loader_model.h"
#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"

namespace linkset::testing {

struct ModelLinkTicks {
    ManualTickSource ticks;
};

// The link wired straight to the loader emulator's model, without a line or threads: the test
// pumps the exchange byte by byte and fires the ticks, so whole procedures run in microseconds.
class ModelLink : public ModelLinkTicks, public LoaderLink, public PortConnector {
public:
    explicit ModelLink(emu::LoaderIdentity identity = {}) : LoaderLink(ticks), model(identity) {}

    // Opens every path but the one named unavailable, starting or stopping the link as the
    // real port does.
    bool Connect(const std::string& devicePath) override {
        connected.push_back(devicePath);
        if (devicePath == unavailablePath) {
            Stop();
            return false;
        }
        Start();
        return true;
    }

    // Up to `bytes` sent bytes are handed to the loader and its answers back to the link.
    void Pump(int bytes) {
        while (bytes-- > 0 && !pending_.empty()) {
            const std::uint8_t byte = pending_.front();
            pending_.pop_front();
            if (const auto answer = model.Answer(byte)) {
                OnByteReceived(*answer);
            }
        }
    }
    // A silent line: what was in flight is lost.
    void DropInFlight() { pending_.clear(); }

    emu::LoaderModel model;
    std::string unavailablePath = "/dev/unavailable";
    std::vector<std::string> connected;
    std::vector<std::uint8_t> sent;

protected:
    void SendByte(std::uint8_t byte) override {
        LoaderLink::SendByte(byte);
        pending_.push_back(byte);
        sent.push_back(byte);
    }

private:
    std::deque<std::uint8_t> pending_;
};

}  // namespace linkset::testing
