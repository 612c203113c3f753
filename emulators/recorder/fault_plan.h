#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/link/modbus_framing.h"

namespace emu {

// Ways the line can spoil the recorder's answers, for testing how the wizard copes.
enum class FaultKind {
    Silence,         // no reply at all
    Busy,            // exception 6 instead of doing the request
    Exception,       // exception n instead of doing the request
    BadChecksum,     // the reply's LRC or CRC is wrong
    DropBytes,       // the reply is cut short: its last bytes are lost
    ForeignAddress,  // the reply comes from another Modbus address
    Noise,           // stray bytes on the line before the reply, which is whole
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int requests = 1;  // how many requests it spoils, unless it is timed
    std::optional<std::chrono::steady_clock::time_point> until{};  // timed: all until then
    std::uint8_t exception = 0;                                    // for Exception
    int bytes = 1;                                                 // for DropBytes
};

// Faults waiting for requests, applied one after another in the order they were given.
class FaultPlan {
public:
    void Add(const Fault& fault) { faults_.push_back(fault); }
    void Clear() { faults_.clear(); }
    // The fault that spoils the request arriving at `now`, if any; it is counted as used.
    std::optional<Fault> Next(std::chrono::steady_clock::time_point now);
    // "none", or the faults still waiting, e.g. "silence x2, exception 4 x1".
    std::string Describe(std::chrono::steady_clock::time_point now) const;

private:
    void DropExpired(std::chrono::steady_clock::time_point now);

    std::deque<Fault> faults_;
};

// An encoded reply frame as the fault leaves it.
std::vector<std::uint8_t> Spoil(const Fault& fault, std::vector<std::uint8_t> frame,
                                tesmar::FramingKind framing);

std::string FaultName(FaultKind kind);

}  // namespace emu
