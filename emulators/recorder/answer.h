#pragma once

#include <cstdint>
#include <vector>

namespace emu {

// Modbus exception codes the recorder answers with.
namespace exception_code {
inline constexpr std::uint8_t kIllegalFunction = 1;  // also: a write while not logged in
inline constexpr std::uint8_t kIllegalAddress = 2;
inline constexpr std::uint8_t kIllegalValue = 3;
inline constexpr std::uint8_t kNoMoreData = 4;  // past the end of the event log
inline constexpr std::uint8_t kBusy = 6;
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
