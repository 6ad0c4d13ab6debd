#include <gtest/gtest.h>

#include <chrono>

#include "bv/Sleep.h"

TEST(Sleep, WaitsAtLeastTheTimeAndNotForANonPositiveOne)
{
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    bv::Sleep(20);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
    // A count taken as unsigned would sleep for weeks: the bound is far above
    // any pause a loaded machine makes, so only that fault crosses it.
    for (int ms : {0, -5}) {
        start = Clock::now();
        bv::Sleep(ms);
        EXPECT_LT(Clock::now() - start, std::chrono::minutes(1)) << ms;
    }
}
