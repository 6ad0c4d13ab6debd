#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bv/FirstTouchAllocator.h"

// Blocks large enough to be written over on the workers, of a size that is
// no whole number of pieces, must still hold what the list puts in them,
// across the growths that move it to a new block.
TEST(FirstTouchAllocator, LargeListsKeepWhatTheyHoldAsTheyGrow)
{
    std::vector<uint64_t, bv::FirstTouchAllocator<uint64_t>> list;
    list.reserve(3'000'001);
    for (uint64_t i = 0; i < 9'000'001; ++i)
        list.push_back(i * 2654435761u);
    for (uint64_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i], i * 2654435761u) << i;
}
