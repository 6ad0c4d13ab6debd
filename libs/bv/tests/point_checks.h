#pragma once
// Coordinate-wise comparison of points, printing the point that is off.

#include <gtest/gtest.h>

#include "bv/Point.h"

inline void ExpectNear(const Point& actual, const Point& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol) << actual;
    EXPECT_NEAR(actual.y, expected.y, tol) << actual;
    EXPECT_NEAR(actual.z, expected.z, tol) << actual;
}
