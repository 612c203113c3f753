/*
 * Reads the text form of serial line settings and maps COM names to device paths.
 * ParseLineSettings splits the text, converts the fields one by one and gives nothing if one of
 * them is missing or out of range.
 */
#include "tesmar/link/line_settings.h"

#include <charconv>
#include <vector>

namespace tesmar {
namespace {

constexpr int kMaxBaud = 4'000'000;

// The fields are views into the given text and live no longer than it. Empty fields are kept:
// "a,,b" gives three, and an empty text gives one.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(comma + 1);
    }
}

// The whole text must be a number that fits an int, so "8x", " 8" and "+8" give nothing. "-5" is
// accepted, which is why callers check the range themselves.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Parity> ParityOf(std::string_view text) {
    if (text == "N" || text == "n") {
        return Parity::None;
    }
    if (text == "E" || text == "e") {
        return Parity::Even;
    }
    if (text == "O" || text == "o") {
        return Parity::Odd;
    }
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view text) {
    const auto fields = SplitFields(text);
    if (fields.size() != 5 || fields[0].empty()) {
        return std::nullopt;
    }
    const auto baud = Number(fields[1]);
    const auto parity = ParityOf(fields[2]);
    const auto bits = Number(fields[3]);
    const auto stop = Number(fields[4]);
    // Each optional is tested before it is dereferenced, so the order within these conditions
    // matters.
    if (!baud || *baud <= 0 || *baud > kMaxBaud || !parity || !bits || (*bits != 7 && *bits != 8) ||
        !stop || (*stop != 1 && *stop != 2)) {
        return std::nullopt;
    }
    return LineSettings{std::string(fields[0]), *baud, *parity, *bits, *stop};
}

std::string PortDevicePath(std::string_view port) {
    constexpr std::string_view kPrefix = "COM";
    if (port.starts_with(kPrefix)) {
        const auto n = Number(port.substr(kPrefix.size()));
        // "COM3" becomes /dev/ttyS2, while "COM0" and "COMx" fall through and are returned
        // unchanged.
        if (n && *n >= 1) {
            return "/dev/ttyS" + std::to_string(*n - 1);
        }
    }
    return std::string(port);
}

}  // namespace tesmar
