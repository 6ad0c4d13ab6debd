#include "bv/VertexHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(VertexHash, QuantisesToTheNearestMultipleWithHalvesUp)
{
    struct Case {
        double t, a, b;
        bool same;
    };
    const Case cases[] = {
        {0.5, 0.2, 0.3, false},   // keys 0 and 1
        {0.5, 0.3, 0.7, true},    // both key 1
        {0.5, -0.25, 0.0, true},  // floor(0.5 - 0.5) = 0
        {0.5, -0.3, -0.5, true},  // both key -1
        {0.0025, 0.00124, 0.00126, false},
        {0.001, 0.0005, -0.0005, false},  // keys 1 and 0
    };
    for (const auto& c : cases) {
        VertexHash h(c.t, 50);
        int i = h.FindOrAdd(c.a, 1, 2);
        int j = h.FindOrAdd(c.b, 1, 2);
        EXPECT_EQ(i == j, c.same) << c.t << ": " << c.a << " " << c.b;
    }
    VertexHash h(0.5, 10);
    EXPECT_EQ(h.MakeKey(Point(-0.25, -0.3, 0.3)).x, 0);
    EXPECT_EQ(h.MakeKey(Point(-0.25, -0.3, 0.3)).y, -1);
    EXPECT_EQ(h.MakeKey(Point(-0.25, -0.3, 0.3)).z, 1);
}

TEST(VertexHash, IndicesFollowFirstAppearanceAndKeepTheFirstPoint)
{
    VertexHash h(0.01, 3);
    EXPECT_EQ(h.FindOrAdd(Point(5, 5, 5)), 0);
    EXPECT_EQ(h.FindOrAdd(Point(1, 0, 0)), 1);
    EXPECT_EQ(h.FindOrAdd(Point(5.004, 4.996, 5.001)), 0);
    EXPECT_EQ(h.FindOrAdd(Point(-1, 0, 0)), 2);
    EXPECT_EQ(h.FindOrAdd(Point(1, 0, 0)), 1);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_TRUE(h.GetPoints()[0].IsIdentical(Point(5, 5, 5)));
    ASSERT_EQ(h.GetKeys().size(), 3u);
    EXPECT_EQ(h.GetKeys()[0].x, 500);
    EXPECT_EQ(h.GetKeys()[2].x, -100);
}

TEST(VertexHash, HashIsTheCrcOfTheKeyBytes)
{
    EXPECT_EQ(HashVertexKey(VertexKey{}), 0x7BD5C66Fu);
    EXPECT_EQ(HashVertexKey(VertexKey{1, -2, 3}), 0xA4B205E6u);
    EXPECT_EQ(HashVertexKey(VertexKey2d{1, -2}), 0xCF8F9871u);
    EXPECT_TRUE(VertexKeyEqual(VertexKey{1, 2, 3}, VertexKey{1, 2, 3}));
    EXPECT_FALSE(VertexKeyEqual(VertexKey{1, 2, 3}, VertexKey{1, 2, 4}));
}

// The table grows as vertices arrive; the indices must be exactly those of a
// table that was large enough from the start.
TEST(VertexHash, GrowingTheTableLeavesEveryIndexUnchanged)
{
    VertexHash small(0.0025, 1);
    VertexHash large(0.0025, 1 << 20);
    uint32_t s = 7;
    auto next = [&] {
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 65536.0;
    };
    for (int i = 0; i < 60000; ++i) {
        // Half the corners repeat an earlier position closely.
        Point p(next() * 10, next() * 10, next());
        if (i % 2 && small.size() > 0)
            p = small.GetPoints()[static_cast<std::size_t>(i) % small.size()] + Point(0.0004, -0.0004, 0);
        ASSERT_EQ(small.FindOrAdd(p), large.FindOrAdd(p)) << i;
    }
    EXPECT_EQ(small.size(), large.size());
    EXPECT_GE(small.BucketCount() * 4, small.size());
}

TEST(VertexHash, CoordinatesOutsideTheKeyRangeAreHeldSafely)
{
    VertexHash h(0.0001, 100);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int a = h.FindOrAdd(1e300, 0, 0);
    int b = h.FindOrAdd(inf, 0, 0);
    int c = h.FindOrAdd(nan, 0, 0);
    int d = h.FindOrAdd(-inf, 0, 0);
    EXPECT_EQ(a, b);  // both at the top of the range
    EXPECT_EQ(c, d);  // both at the bottom
    EXPECT_NE(a, c);
    EXPECT_EQ(h.GetKeys()[0].x, std::numeric_limits<int32_t>::max());
}

TEST(VertexHash2d, WeldsInTwoCoordinates)
{
    VertexHash2d h(0.5, 7);
    EXPECT_EQ(h.FindOrAdd(0.3, -0.3), 0);
    EXPECT_EQ(h.FindOrAdd(Point2d(0.7, -0.5)), 0);
    EXPECT_EQ(h.FindOrAdd(0.2, -0.3), 1);
    EXPECT_EQ(h.GetPoints()[0].x, 0.3);
    EXPECT_EQ(h.GetKeys()[1].x, 0);
    EXPECT_EQ(h.GetKeys()[1].y, -1);
}

} // namespace
