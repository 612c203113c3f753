#pragma once

#include <cstdint>
#include <span>

namespace tesmar {

// One write of the dips check's event configuration into the configuration memory block.
struct EventConfigurationWrite {
    int offset;
    std::span<const std::int32_t> words;
};

// The name the recording is made under: "Поверка" in Windows-1251, low byte first, then two
// zero bytes and a space. Written to the configuration block and to registers 568-572.
std::span<const std::int32_t> DipsProgrammeName();

// The six block writes, in the order the recorder expects them.
std::span<const EventConfigurationWrite> EventConfigurationWrites();

}  // namespace tesmar
