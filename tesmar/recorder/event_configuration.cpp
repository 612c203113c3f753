/*
 * Holds the fixed words of the dips check's event configuration and lists them as block writes,
 * each pairing an offset with a view of one array. The arrays live as long as the program, so the
 * spans handed out stay valid. The writes overlap at the first offset, which makes their order
 * matter.
 */
#include "tesmar/recorder/event_configuration.h"

#include <array>

#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {
namespace {

constexpr std::int32_t kNone = 65535;  // a threshold the recorder is not to use

constexpr std::array<std::int32_t, 5> kName = {0xEECF, 0xE5E2, 0xEAF0, 0x00E0, 0x2000};

// The first five words are placeholders for the name; the last four, 200, 100, 200, 100, lie
// beyond it and stay as written here.
constexpr std::array<std::int32_t, 20> kHeader = {0, 0, 0, 0, 0, 0, 0,   0,   0,   0,
                                                  0, 0, 0, 0, 0, 0, 200, 100, 200, 100};

// The words go in pairs, both in use or both kNone, and in a pair in use the first is the larger,
// as in 5000 and 2500. A change has to keep the pairs aligned, or all later words shift.
constexpr std::array<std::int32_t, 26> kTableA = {
    kNone, kNone, kNone, kNone, 5000, 2500,  5000,  2500, 2000, 1000,  kNone, kNone, 2000,
    1000,  kNone, kNone, 6000,  4000, kNone, kNone, 1500, 1000, kNone, kNone, 1875,  1250};

// From here on pairs in use alternate with unused ones, and the pattern runs on across the tables:
// this one ends unused, kTableC starts and ends in use, kTableD starts unused.
constexpr std::array<std::int32_t, 50> kTableB = {
    kNone, kNone, 750,   500,   kNone, kNone, 4500,  3000,  kNone, kNone, 375,   250,   kNone,
    kNone, 3750,  2500,  kNone, kNone, 375,   250,   kNone, kNone, 550,   375,   kNone, kNone,
    375,   250,   kNone, kNone, 2625,  1750,  kNone, kNone, 150,   100,   kNone, kNone, 2250,
    1500,  kNone, kNone, 150,   100,   kNone, kNone, 225,   150,   kNone, kNone};

constexpr std::array<std::int32_t, 50> kTableC = {
    150,   100,   kNone, kNone, 1500,  1000,  kNone, kNone, 150,   100,   kNone, kNone, 1125,
    750,   kNone, kNone, 150,   100,   kNone, kNone, 150,   100,   kNone, kNone, 150,   100,
    kNone, kNone, 1125,  750,   kNone, kNone, 150,   100,   kNone, kNone, 1125,  750,   kNone,
    kNone, 150,   100,   kNone, kNone, 150,   100,   kNone, kNone, 150,   100};

constexpr std::array<std::int32_t, 50> kTableD = {
    kNone, kNone, 975,   650,   kNone, kNone, 150,   100,   kNone, kNone, 900,   600,   kNone,
    kNone, 150,   100,   kNone, kNone, 150,   100,   kNone, kNone, 150,   100,   kNone, kNone,
    675,   450,   kNone, kNone, 150,   100,   kNone, kNone, 675,   450,   kNone, kNone, 150,
    100,   kNone, kNone, 150,   100,   kNone, kNone, 150,   100,   kNone, kNone};

constexpr auto kOffsets = std::to_array(kEventConfigurationOffsets);

// The name goes over the start of the header just written.
const std::array<EventConfigurationWrite, 6> kWrites = {{
    {kOffsets[0], kHeader},
    {kOffsets[0], kName},
    {kOffsets[1], kTableA},
    {kOffsets[2], kTableB},
    {kOffsets[3], kTableC},
    {kOffsets[4], kTableD},
}};

}  // namespace

std::span<const std::int32_t> DipsProgrammeName() {
    return kName;
}

std::span<const EventConfigurationWrite> EventConfigurationWrites() {
    return kWrites;
}

}  // namespace tesmar
