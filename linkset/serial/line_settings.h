#pragma once

#include <cstdint>

namespace linkset {

// Line-parameter codes as the loader and its callers know them.
namespace parity {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kOdd = 1;
inline constexpr std::uint8_t kEven = 2;
inline constexpr std::uint8_t kMark = 3;
inline constexpr std::uint8_t kSpace = 4;
}  // namespace parity

namespace stop_bits {
inline constexpr std::uint8_t kOne = 0;
inline constexpr std::uint8_t kOneAndHalf = 1;
inline constexpr std::uint8_t kTwo = 2;
}  // namespace stop_bits

struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t parity = parity::kNone;
    std::uint8_t dataBits = 8;
    std::uint8_t stopBits = stop_bits::kOne;
};

// The range check done before any device is touched.
bool AreValid(const LineSettings& settings);

enum class ApplyResult {
    Applied,
    // A pseudo-terminal keeps 8 bits without parity whatever is asked; the line still works.
    AppliedWithoutParityOrSize,
    Refused,
};

// Puts the open descriptor into raw binary mode with the given line parameters and checks what
// the driver kept.
ApplyResult ApplyLineSettings(int fd, const LineSettings& settings);

}  // namespace linkset
