#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "emulators/loader/loader_model.h"
#include "linkset/loader/loader_link.h"
#include "linkset/loader/port_connector.h"

namespace linkset::testing {

// The bytes sent and those still on their way to the loader.
struct ModelLine : ByteWriter {
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    std::vector<std::uint8_t> sent;
    std::deque<std::uint8_t> pending;
};

// Built before the link, which registers its tick on construction.
struct ModelLinkParts {
    ManualTickSource ticks;
    ModelLine line;
};

// The link wired straight to the loader emulator's model, without a line or threads: the test
// pumps the exchange byte by byte and fires the ticks, so whole procedures run in microseconds.
class ModelLink : public ModelLinkParts, public LoaderLink, public PortConnector {
public:
    explicit ModelLink(emu::LoaderIdentity identity = {})
        : LoaderLink(ticks, line), model(identity) {}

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
        while (bytes-- > 0 && !line.pending.empty()) {
            const std::uint8_t byte = line.pending.front();
            line.pending.pop_front();
            if (const auto answer = model.Answer(byte)) {
                OnByteReceived(*answer);
            }
        }
    }
    // The dialog's timers in miniature: two 50 ms link ticks with the line's bytes flowing
    // between, then one 100 ms `step`.
    template <typename Step>
    void TickAndStep(Step step) {
        ticks.Fire();
        Pump(40);
        ticks.Fire();
        Pump(40);
        step();
        Pump(40);
    }
    // A silent line: what was in flight is lost.
    void DropInFlight() { line.pending.clear(); }

    emu::LoaderModel model;
    std::string unavailablePath = "/dev/unavailable";
    std::vector<std::string> connected;
    std::vector<std::uint8_t>& sent = line.sent;
};

}  // namespace linkset::testing
