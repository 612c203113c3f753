#pragma once

#include <cstdint>
#include <vector>

#include "tesmar/link/modbus_pdu.h"

namespace emu {

// Modbus exception codes the recorder answers with.
namespace exception_code {
inline constexpr std::uint8_t kIllegalFunction =
    tesmar::kExceptionIllegalFunction;  // also: not logged in
inline constexpr std::uint8_t kIllegalAddress = tesmar::kExceptionIllegalAddress;
inline constexpr std::uint8_t kIllegalValue = tesmar::kExceptionIllegalValue;
inline constexpr std::uint8_t kNoMoreData = tesmar::kExceptionServerFailure;  // past the event log
inline constexpr std::uint8_t kBusy = tesmar::kExceptionServerBusy;
}  // namespace exception_code

// The recorder's answer to one request: register words, or an exception code.
struct Answer {
    std::uint8_t exception = 0;  // 0: a normal reply
    std::vector<std::uint16_t> words;

    static Answer Words(std::vector<std::uint16_t> words) { return {0, std::move(words)}; }
    static Answer Refused(std::uint8_t code) { return {code, {}}; }
    bool IsRefusal() const { return exception != 0; }
};

}  // namespace emu
