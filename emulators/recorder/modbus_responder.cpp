/*
 * Answers Modbus requests for one or more recorders sharing a line. Receive collects bytes into
 * frames and finds the station addressed; Reply decodes the request, takes the bench's next fault,
 * serves the request or refuses it, then encodes the answer and lets Spoil damage it. Partial
 * frames stay in the framing between calls, so bytes must arrive in line order.
 */
#include "emulators/recorder/modbus_responder.h"

#include "emulators/recorder/request_dispatch.h"

#include <algorithm>

namespace emu {
namespace {

// Any other valid station address.
std::uint8_t ForeignAddress(std::uint8_t address) {
    // Stays within 1-247 and always differs from a valid address: 1 gives 2, and 247 wraps to 1.
    return static_cast<std::uint8_t>(address % 247 + 1);
}

std::string Outcome(const tesmar::ModbusReply& reply) {
    if (const auto* e = std::get_if<tesmar::ExceptionReply>(&reply)) {
        return "exception " + std::to_string(e->code);
    }
    return "ok";
}

}  // namespace

ModbusResponder::ModbusResponder(Bench& bench, tesmar::FramingKind framing, std::uint8_t address)
    : ModbusResponder(std::vector<Station>{{address, &bench}}, framing) {}

// `stations` must not be empty, as its first bench is the initial `lastAnswered_`. The benches are
// only pointed to and must outlive the responder.
ModbusResponder::ModbusResponder(std::vector<Station> stations, tesmar::FramingKind framing)
    : stations_(std::move(stations)),
      framing_(tesmar::MakeFraming(framing, tesmar::PduDirection::Request)),
      lastAnswered_(stations_.front().bench) {}

std::vector<std::uint8_t> ModbusResponder::Receive(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (const auto& event : framing_->Push(bytes)) {
        // Damaged frames get no answer, and Reply needs at least the function byte.
        if (event.status != tesmar::FrameStatus::Complete || event.frame.pdu.empty()) {
            continue;
        }
        const auto station =
            std::find_if(stations_.begin(), stations_.end(),
                         [&](const Station& s) { return s.address == event.frame.address; });
        if (station == stations_.end()) {
            continue;  // nobody on this line has the address: silence, as on a real bus
        }
        lastAnswered_ = station->bench;
        const auto reply = Reply(*station, event.frame);
        // Replies to several requests in one read are joined, and PumpLine sends them together
        // after a single delay.
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

std::vector<std::uint8_t> ModbusResponder::Reply(const Station& station,
                                                 const tesmar::ModbusFrame& request) {
    const auto decoded = tesmar::DecodeRequest(request.pdu);
    const std::uint8_t function = request.pdu.front();
    const std::uint8_t address = station.address;
    return station.bench->With([&](Bench& bench) -> std::vector<std::uint8_t> {
        // Taken before the request is judged, so a malformed request to this station uses up a
        // fault too.
        const auto fault = bench.faults.Next(bench.clock.Monotonic());
        const std::string what = decoded.status == tesmar::DecodeStatus::Ok
                                     ? DescribeRequest(decoded.value)
                                     : "function " + std::to_string(function);
        if (fault && fault->kind == FaultKind::Silence) {
            bench.lastRequest = what + " -> no reply (fault)";
            return {};
        }

        tesmar::ModbusReply reply;
        // Decoding errors come first: a Busy or Exception fault then changes nothing in the reply,
        // though it has been counted.
        if (decoded.status == tesmar::DecodeStatus::UnknownFunction) {
            reply = tesmar::ExceptionReply{function, tesmar::kExceptionIllegalFunction};
        } else if (decoded.status != tesmar::DecodeStatus::Ok) {
            reply = tesmar::ExceptionReply{function, tesmar::kExceptionIllegalValue};
        } else if (fault && fault->kind == FaultKind::Busy) {
            // Serve is skipped, so the request never reaches the recorder.
            reply = tesmar::ExceptionReply{function, tesmar::kExceptionServerBusy};
        } else if (fault && fault->kind == FaultKind::Exception) {
            reply = tesmar::ExceptionReply{function, fault->exception};
        } else {
            // Also reached with faults that only spoil the reply: the recorder has handled the
            // request even if the wizard cannot read the answer.
            reply = Serve(bench.recorder, decoded.value);
        }

        const bool foreign = fault && fault->kind == FaultKind::ForeignAddress;
        auto frame = framing_->Encode(
            {foreign ? ForeignAddress(address) : address, tesmar::EncodeReply(reply)});
        bench.lastRequest = what + " -> " + Outcome(reply);
        if (fault) {
            frame = Spoil(*fault, std::move(frame), framing_->Kind());
            bench.lastRequest += " (fault: " + FaultName(fault->kind) + ")";
        }
        return frame;
    });
}

}  // namespace emu
