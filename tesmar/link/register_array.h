#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tesmar {

// Carries registers to and from the server: one 16-bit register per 32-bit element, the first
// register in element 0. A call may use fewer elements than the array has, never more.
class RegisterArray {
public:
    explicit RegisterArray(std::size_t size) : values_(size, 0) {}

    std::size_t Size() const { return values_.size(); }
    // Out-of-range indices throw std::out_of_range instead of reading past the array.
    std::int32_t Get(std::size_t i) const { return values_.at(i); }
    void Set(std::size_t i, std::int32_t value) { values_.at(i) = value; }

    // Copies Size() values, or as many as the source has.
    void PutAll(std::span<const std::int32_t> source);
    // Copies min(k, Size(), source size) values into the first elements; answers how many.
    std::size_t PutFirst(std::span<const std::int32_t> source, std::size_t k);

    std::span<std::int32_t> Values() { return values_; }
    std::span<const std::int32_t> Values() const { return values_; }

private:
    std::vector<std::int32_t> values_;
};

}  // namespace tesmar
