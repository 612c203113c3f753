/*
 * Checks that RegisterArray copies are cut to the shortest of request, source and array, and that
 * single-element access past the end throws.
 */
#include "tesmar/link/register_array.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tesmar {
namespace {

TEST(RegisterArray, CopiesNeverReachPastEitherEnd) {
    const std::vector<std::int32_t> five{1, 2, 3, 4, 5};
    RegisterArray array(3);
    EXPECT_EQ(array.PutFirst(five, 2), 2u);
    EXPECT_EQ(std::vector<std::int32_t>(array.Values().begin(), array.Values().end()),
              (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(array.PutFirst(five, 10), 3u) << "k beyond the array";
    EXPECT_EQ(array.PutFirst(std::vector<std::int32_t>{9}, 3), 1u) << "k beyond the source";
    EXPECT_EQ(array.Get(0), 9);
    EXPECT_EQ(array.Get(1), 2);

    array.PutAll(std::vector<std::int32_t>{7, 8});  // a short source fills what it has
    EXPECT_EQ(array.Get(0), 7);
    // The last element still holds the 3 from the copy of ten, since the two shorter copies after
    // it did not reach index 2.
    EXPECT_EQ(array.Get(2), 3);
    EXPECT_THROW(array.Get(3), std::out_of_range);
    EXPECT_THROW(array.Set(3, 0), std::out_of_range);
}

}  // namespace
}  // namespace tesmar
