/*
 * Fills a fixed-size register array from its front, clamping the count to the shorter side, so
 * elements past the copied run keep their old values.
 */
#include "tesmar/link/register_array.h"

#include <algorithm>

namespace tesmar {

void RegisterArray::PutAll(std::span<const std::int32_t> source) {
    PutFirst(source, values_.size());
}

std::size_t RegisterArray::PutFirst(std::span<const std::int32_t> source, std::size_t k) {
    const std::size_t n = std::min({k, values_.size(), source.size()});
    std::copy_n(source.begin(), n, values_.begin());
    return n;
}

}  // namespace tesmar
