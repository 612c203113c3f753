#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linkset/loader/loader_link.h"

namespace linkset::testing {

// A line that keeps what is sent on it.
struct RecordingLine : ByteWriter {
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    std::vector<std::uint8_t> sent;
};

// Built before the link, which registers its tick on construction.
struct ScriptedLinkParts {
    ManualTickSource ticks;
    RecordingLine line;
};

// A link whose line is the test: sent bytes are recorded, received bytes are fed by hand and
// ticks fired by hand.
class ScriptedLink : public ScriptedLinkParts, public LoaderLink {
public:
    ScriptedLink() : LoaderLink(ticks, line) {}

    void Receive(const std::vector<std::uint8_t>& bytes) {
        for (const auto byte : bytes) {
            OnByteReceived(byte);
        }
    }
    void Receive(std::uint8_t byte, int times) {
        for (int i = 0; i < times; ++i) {
            OnByteReceived(byte);
        }
    }
    std::vector<std::uint8_t> TakeSent() { return std::exchange(line.sent, {}); }

    // Polls, synchronises and answers the identify command like a loader of this version.
    void ConnectAs(const std::string& version = "1325", std::uint16_t blockCount = 504) {
        Start();
        ticks.Fire();
        Receive({'W'});
        Receive('Q', 259);
        Receive('G', 5);
        Receive({'V', std::uint8_t(version[0]), std::uint8_t(version[1]), 'P',
                 std::uint8_t(version[2]), std::uint8_t(version[3]), 'S',
                 std::uint8_t(blockCount >> 8), std::uint8_t(blockCount & 0xFF)});
        TakeSent();
    }

    std::vector<std::uint8_t>& sent = line.sent;
};

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace linkset::testing
