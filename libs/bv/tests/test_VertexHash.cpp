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
    EXPECT_EQ(h.GetKeys()[0].x, int64_t(1) << 61);
    EXPECT_EQ(h.GetKeys()[1].x, -(int64_t(1) << 61));
}

TEST(VertexHash, FarCoordinatesNeitherCollideNorVanish)
{
    // Survey coordinates, kilometres out, where 32-bit keys of these welds
    // ended and every farther corner fell into one key.
    struct Case {
        double t, x;
    };
    for (const Case& c : {Case{0.0025, 6.0e6}, Case{0.0025, -1.0e8}, Case{0.0001, 3.0e5}, Case{0.001, 2.5e6}}) {
        VertexHash h(c.t, 16);
        const int a = h.FindOrAdd(c.x, c.x, 0);
        const int b = h.FindOrAdd(c.x + 4 * c.t, c.x, 0);
        const int d = h.FindOrAdd(c.x, c.x - 4 * c.t, 0);
        EXPECT_EQ(h.FindOrAdd(c.x + 0.1 * c.t, c.x, 0), a) << c.x;
        EXPECT_NE(a, b) << c.x;
        EXPECT_NE(a, d) << c.x;
        EXPECT_NE(b, d) << c.x;
        EXPECT_EQ(h.GetKeys()[0].x, static_cast<int64_t>(std::floor(0.5 + c.x * (1.0 / c.t)))) << c.x;
    }
    // A key beyond 32 bits hashes all of its bytes.
    EXPECT_NE(HashVertexKey(VertexKey{int64_t(1) << 32, 0, 0}), HashVertexKey(VertexKey{0, 0, 0}));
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
