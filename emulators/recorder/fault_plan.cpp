/*
 * Queues faults against incoming requests and damages encoded replies to match. Next charges the
 * front fault for one request and returns a copy of it; the caller then acts on the kinds that
 * change what is answered, and passes the encoded frame to Spoil for those that change its bytes.
 * Times come from the caller, so expiry follows the caller's clock.
 */
#include "emulators/recorder/fault_plan.h"

#include <algorithm>

namespace emu {

// A timed fault ignores its request count and ends at exactly `until`; a counted one ends when its
// count reaches zero.
void FaultPlan::DropExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(faults_,
                  [now](const Fault& f) { return f.until ? now >= *f.until : f.requests <= 0; });
}

std::optional<Fault> FaultPlan::Next(std::chrono::steady_clock::time_point now) {
    DropExpired(now);
    if (faults_.empty()) {
        return std::nullopt;
    }
    Fault& f = faults_.front();
    // Copied first, because the second DropExpired may erase the element `f` refers to.
    const Fault used = f;
    // A timed fault stays in front until its time is up. Those behind it wait, though their own
    // deadlines keep running.
    if (!f.until) {
        --f.requests;
    }
    DropExpired(now);
    return used;
}

std::string FaultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Silence:
            return "silence";
        case FaultKind::Busy:
            return "busy";
        case FaultKind::Exception:
            return "exception";
        case FaultKind::BadChecksum:
            return "checksum";
        case FaultKind::DropBytes:
            return "drop";
        case FaultKind::ForeignAddress:
            return "address";
        case FaultKind::Noise:
            return "noise";
    }
    return "?";
}

std::string FaultPlan::Describe(std::chrono::steady_clock::time_point now) const {
    std::string text;
    for (const Fault& f : faults_) {
        // The same test as in DropExpired, repeated because a const method cannot erase; the two
        // must agree.
        if (f.until ? now >= *f.until : f.requests <= 0) {
            continue;
        }
        text += text.empty() ? "" : ", ";
        text += FaultName(f.kind);
        if (f.kind == FaultKind::Exception) {
            text += " " + std::to_string(f.exception);
        }
        if (f.kind == FaultKind::DropBytes) {
            text += " " + std::to_string(f.bytes) + " bytes";
        }
        if (f.until) {
            // Rounded up, so 1.2 s left reads "2 s" and a live fault never shows 0 s.
            const auto left = std::chrono::ceil<std::chrono::seconds>(*f.until - now);
            text += " for " + std::to_string(left.count()) + " s";
        } else {
            text += " x" + std::to_string(f.requests);
        }
    }
    return text.empty() ? "none" : text;
}

namespace {

// Line noise that looks like the start of a frame: a broken line in ASCII; in RTU an exception
// start whose CRC takes the reply's first bytes, then the reply's own address and function
// claiming a length that may run past the reply.
std::vector<std::uint8_t> Noise(const std::vector<std::uint8_t>& frame,
                                tesmar::FramingKind framing) {
    if (framing == tesmar::FramingKind::Ascii) {
        return {0x00, 0x7F, ':', '0', 'Z', '\r', '\n'};
    }
    return {0x00, 0xFF, 0x83, frame.front(), tesmar::kFunctionReadHoldingRegisters};
}

}  // namespace

std::vector<std::uint8_t> Spoil(const Fault& fault, std::vector<std::uint8_t> frame,
                                tesmar::FramingKind framing) {
    if (frame.empty()) {
        return frame;
    }
    switch (fault.kind) {
        case FaultKind::BadChecksum:
            if (framing == tesmar::FramingKind::Rtu) {
                frame.back() ^= 0xFF;  // CRC high byte
            } else if (frame.size() >= 4) {
                // The LRC's low hex digit sits before CR LF; any other hex digit breaks it.
                std::uint8_t& digit = frame[frame.size() - 3];
                digit = digit == '0' ? '1' : '0';
            }
            break;
        case FaultKind::DropBytes:
            // Capped at the frame's size: losing 10 bytes of a 7-byte frame leaves an empty one.
            frame.resize(frame.size() - std::min<std::size_t>(
                                            frame.size(), static_cast<std::size_t>(fault.bytes)));
            break;
        case FaultKind::Noise: {
            const auto noise = Noise(frame, framing);
            frame.insert(frame.begin(), noise.begin(), noise.end());
            break;
        }
        // The other kinds need no change to the bytes; ModbusResponder::Reply acts on them before
        // encoding.
        default:
            break;
    }
    return frame;
}

}  // namespace emu
