#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "emulators/recorder/three_phase_output.h"

namespace emu {

// The recorder's log of dips and overvoltages, served as blocks of eight events.
class EventLog {
public:
    void Clear() { words_.clear(); }
    void Add(const VoltageEvent& event);
    std::size_t Size() const { return words_.size() / 2; }
    // Event block n (32 words: eight events, unused ones zero, then 16 words of all ones), or
    // nothing past the last event.
    std::optional<std::vector<std::uint16_t>> Block(std::uint32_t n) const;

private:
    std::vector<std::uint16_t> words_;  // two per event: duration, then kind and voltage
};

}  // namespace emu
