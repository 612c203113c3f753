/*
 * Connects decoded Modbus requests to the Recorder: Serve picks the method by the request's type
 * and wraps the result in the matching reply, or in an exception reply when the recorder refuses.
 * DescribeRequest turns the same request types into a short text without touching the recorder.
 * Both go through std::visit with one lambda per type, so a new request type needs a branch in
 * each.
 */
#include "emulators/recorder/request_dispatch.h"

#include <algorithm>
#include <cstdio>

namespace emu {
namespace {

// Inherits from the lambdas it is given and joins their call operators into one overload set, so
// that std::visit can choose by argument type.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its parameters from the lambdas, whose types have no names to write
// out.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Callers build the reply before the call, even for a refusal, where it is dropped. Building it
// must therefore not rely on the answer being a success.
template <typename Reply>
tesmar::ModbusReply Either(const Answer& answer, std::uint8_t function, Reply reply) {
    if (answer.IsRefusal()) {
        return tesmar::ExceptionReply{function, answer.exception};
    }
    return reply;
}

}  // namespace

tesmar::ModbusReply Serve(Recorder& recorder, const tesmar::ModbusRequest& request) {
    const std::uint8_t function = tesmar::FunctionOf(request);
    // std::visit needs one return type from all branches, so each lambda names ModbusReply
    // although the structs it returns differ.
    return std::visit(
        Overloaded{
            [&](const tesmar::ReadRegistersRequest& r) -> tesmar::ModbusReply {
                // Any function code in this request type other than the one for input registers
                // reads holding registers.
                const Answer a = r.function == tesmar::kFunctionReadInputRegisters
                                     ? recorder.ReadMeasured(r.start, r.count)
                                     : recorder.ReadHolding(r.start, r.count);
                return Either(a, function, tesmar::RegistersReply{r.function, a.words});
            },
            [&](const tesmar::ReadWriteRegistersRequest& r) -> tesmar::ModbusReply {
                const Answer a =
                    recorder.WriteRead(r.writeStart, r.values, r.readStart, r.readCount);
                return Either(a, function, tesmar::RegistersReply{function, a.words});
            },
            [&](const tesmar::ReportServerIdRequest&) -> tesmar::ModbusReply {
                const Identification id = recorder.Identify();
                if (id.exception != 0) {
                    return tesmar::ExceptionReply{function, id.exception};
                }
                tesmar::ServerIdReply reply;
                // The first value has a byte field of its own. The other six move down one place,
                // so id.values[1] becomes reply.values[0].
                reply.value1 = static_cast<std::uint8_t>(id.values[0]);
                std::copy(id.values.begin() + 1, id.values.end(), reply.values.begin());
                return reply;
            },
            [&](const tesmar::WriteBlockRequest& r) -> tesmar::ModbusReply {
                const Answer a = recorder.WriteBlock(r.block, r.offset, r.values);
                // A successful write answers with no words, so the acknowledgement is made from
                // the request itself.
                return Either(a, function,
                              tesmar::WriteBlockReply{r.block, r.offset,
                                                      static_cast<std::uint8_t>(r.values.size())});
            },
            [&](const tesmar::ReadBlockRequest& r) -> tesmar::ModbusReply {
                const Answer a = recorder.ReadBlock(r.block, r.offset, r.count);
                return Either(a, function, tesmar::ReadBlockReply{a.words});
            },
        },
        request);
}

std::string DescribeRequest(const tesmar::ModbusRequest& request) {
    // Needs no initial value because each branch below fills it; snprintf ends the text with a
    // zero and cuts it off if it would not fit.
    char text[80];
    std::visit(Overloaded{
                   [&](const tesmar::ReadRegistersRequest& r) {
                       const bool measured = r.function == tesmar::kFunctionReadInputRegisters;
                       std::snprintf(text, sizeof text, "%s %u x%u",
                                     measured ? "read measured" : "read", unsigned{r.start},
                                     unsigned{r.count});
                   },
                   [&](const tesmar::ReadWriteRegistersRequest& r) {
                       // Names only the write half, by address and count. The values are left out,
                       // so a password does not show up in the text.
                       std::snprintf(text, sizeof text, "write %u x%zu", unsigned{r.writeStart},
                                     r.values.size());
                   },
                   [&](const tesmar::ReportServerIdRequest&) {
                       std::snprintf(text, sizeof text, "identify");
                   },
                   [&](const tesmar::WriteBlockRequest& r) {
                       std::snprintf(text, sizeof text, "write block 0x%X at 0x%X x%zu",
                                     unsigned{r.block}, unsigned{r.offset}, r.values.size());
                   },
                   [&](const tesmar::ReadBlockRequest& r) {
                       std::snprintf(text, sizeof text, "read block 0x%X at 0x%X x%u",
                                     unsigned{r.block}, unsigned{r.offset}, unsigned{r.count});
                   },
               },
               request);
    return text;
}

}  // namespace emu
