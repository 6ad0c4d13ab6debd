/*
 * Exercises a grid of heights that has an origin and separate x and y pitches: moving it, bounding
 * it, finding normals, tracing outlines at a level, turning it into cutter-location geometry, and
 * saving and loading it. Each test builds its own small grid, sets a few nodes and compares
 * against figures that can be worked out by hand. Heights are stored relative to the origin's z,
 * so a node's world height is the sum of the two. Nodes that are not set count as height 0, which
 * several expected areas and boxes rely on.
 */
#include "camlib/HeightmapGeometry.h"

#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/archive.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HeightmapGeometry, OnlyTranslationsMoveTheOriginAndHeightsNeverChange)
{
    // Three nodes by two, pitch 0.5. Node (1, 1) stands at the origin plus (0.5, 0.5, 4), so after
    // the move to (-9, -18, -27) it reads (-8.5, -17.5, -23): the stored 4 stays and only the
    // datum shifts.
    heightmap_geometry g(3, 2, 0.5, 0.5, Point(1, 2, 3));
    g.SetHeight(1, 1, 4.0);
    CoordFrame frame;
    frame.SetOrigin(Point(10, 20, 30));
    g.Transform(frame, false);
    EXPECT_EQ(g.GetOrigin(), Point(-9, -18, -27));
    EXPECT_EQ(g.GetPoint(1, 1), Point(-8.5, -17.5, -23));
    // The flag selects the direction: false subtracted the frame's origin, true adds it back, so
    // the pair restores the start exactly.
    g.Transform(frame, true);
    EXPECT_EQ(g.GetOrigin(), Point(1, 2, 3));
    EXPECT_EQ(g.GetPoint(1, 1), Point(1.5, 2.5, 7));

    // Even a turn of 1e-9 must be refused, since the grid has no way to hold a rotation. The
    // origin is compared after each refusal to show that the exception leaves the geometry as it
    // was.
    for (double angle : {1e-9, 0.5, 3.14159}) {
        CoordFrame rotated;
        rotated.SetRotation(Point(0, 0, 1), angle);
        try {
            g.Transform(rotated, false);
            ADD_FAILURE() << "a rotated frame was accepted";
        } catch (const bv::Exception& e) {
            EXPECT_STREQ(e.what(), "heightmap_geometry::Transform - only translations allowed");
        }
        EXPECT_EQ(g.GetOrigin(), Point(1, 2, 3));
    }
}

TEST(HeightmapGeometry, BoxReachesOnePitchPastTheLastNodeAndSpansTheStoredHeights)
{
    // The last node lies at x = 1 + 3 * 0.5 = 2.5, but the box ends at 1 + 4 * 0.5 = 3, and in y
    // at 2 + 3 * 2 = 8. The origin's z of 100 does not enter the box's z range.
    heightmap_geometry g(4, 3, 0.5, 2.0, Point(1, 2, 100));
    g.SetHeight(2, 1, -1.5);
    g.SetHeight(3, 2, 2.5);
    const BoundingBox box = g.GetBoundingBox(false);
    EXPECT_EQ(box.GetMin(), Point(1, 2, -1.5));
    EXPECT_EQ(box.GetMax(), Point(3, 8, 2.5));

    const json_value v = g.ToJSON();
    std::string type;
    ASSERT_TRUE(v.Get("TYPE").GetString(type, false));
    EXPECT_EQ(type, "heightmap");
    double maxY = 0;
    ASSERT_TRUE(v.Get("BOUNDS").Get("max").Get("y").GetDouble(maxY, false));
    EXPECT_EQ(maxY, 8.0);
}

TEST(HeightmapGeometry, NodeNormalsUseOnlyQuadrantsWithBothNeighbours)
{
    Point n;
    // A lone node has no neighbour in either direction, so no quadrant can give a normal and the
    // call reports failure.
    heightmap_geometry single(1, 1, 1, 1, Point(0, 0, 0));
    EXPECT_FALSE(single.GetNormal(0, 0, n));
    EXPECT_EQ(n, Point(0, 0, 0));

    // A ramp rising 1 per node in x: every quadrant agrees on (-1, 0, 1)/sqrt2.
    heightmap_geometry ramp(3, 3, 1, 1, Point(0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            ramp.SetHeight(x, y, x);
    const double s = 1 / std::sqrt(2.0);
    // The centre node and three corners, so that nodes with four quadrants and with one are both
    // covered.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 2}, {2, 0}}) {
        ASSERT_TRUE(ramp.GetNormal(x, y, n));
        EXPECT_NEAR(n.x, -s, 1e-12);
        EXPECT_NEAR(n.y, 0, 1e-12);
        EXPECT_NEAR(n.z, s, 1e-12);
    }

    // A corner node gets its single quadrant: at (0,0) right and up only.
    heightmap_geometry bump(2, 2, 1, 1, Point(0, 0, 0));
    bump.SetHeight(1, 0, 1.0); // right neighbour higher
    bump.SetHeight(1, 1, 5.0); // not a neighbour of (0,0)
    ASSERT_TRUE(bump.GetNormal(0, 0, n));
    EXPECT_NEAR(n.x, -s, 1e-12);
    EXPECT_NEAR(n.z, s, 1e-12);
}

TEST(HeightmapGeometry, OutlineHoldsOnlyCellsStrictlyAboveTheLevel)
{
    // A 10 x 10 grid at height 0 with a 4 x 4 plateau at height 2.
    heightmap_geometry g(10, 10, 1, 1, Point(0, 0, 5));
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            g.SetHeight(x, y, 2.0);

    // Sums the signed areas of the loops; callers take the absolute value, so the direction in
    // which a loop runs does not matter.
    auto area = [](const std::vector<CPolyline2d>& loops) {
        double a = 0;
        for (const CPolyline2d& l : loops)
            a += l.Area();
        return a;
    };
    // Levels are world heights; the origin's z is the datum of the heights.
    EXPECT_TRUE(g.GetOutline(5 + 2.0).empty());          // the plateau's own height
    EXPECT_TRUE(g.GetOutline(5 + 3.0).empty());          // above everything
    // Each node above the level contributes one cell of pitch by pitch, so 4 x 4 plateau nodes
    // give 16, not the 9 enclosed between their centres.
    auto plateau = g.GetOutline(5 + 1.0);
    ASSERT_EQ(plateau.size(), 1u);
    EXPECT_NEAR(std::fabs(area(plateau)), 16.0, 1e-9);
    auto all = g.GetOutline(5 - 1.0);                    // below everything
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(std::fabs(area(all)), 100.0, 1e-9);
}

TEST(HeightmapGeometry, ACancelledOutlineIsNothingRatherThanNoLoops)
{
    // The level -1 is below every node, so an uncancelled trace finds one loop. An absent result
    // can therefore only come from the cancellation.
    heightmap_geometry g(10, 10, 1, 1, Point(0, 0, 0));
    const auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    EXPECT_FALSE(g.TraceOutline(-1.0, *cancelled).has_value());
    EXPECT_EQ(g.GetOutline(-1.0).size(), 1u);
}

TEST(HeightmapGeometry, OutlineOfUnevenPitchesFollowsTheYPitch)
{
    // Sixteen cells of 1 x 3 make 48; using the x pitch for both directions would give 16.
    heightmap_geometry g(4, 4, 1.0, 3.0, Point(0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            g.SetHeight(x, y, 1.0);
    auto loops = g.GetOutline(0.5);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(std::fabs(loops[0].Area()), 4 * 1.0 * 4 * 3.0, 1e-9);
}

TEST(HeightmapGeometry, SmallGridsEnterTrianglesAndLargeOnesPoints)
{
    {
        // 300 x 299 is 89,700 nodes and still gives triangles, two for each of the 299 x 298
        // squares between nodes. The 90,000 nodes of the next block give points instead, so the
        // two sizes bracket the switch.
        heightmap_geometry g(300, 299, 0.1, 0.1, Point(0, 0, 0));
        g.SetHeight(10, 10, 1.0);
        auto progress = bv::progress::Create();
        auto cl = g.MakeCLGeometry(3.0, 0.01, 0.01, progress);
        ASSERT_TRUE(cl);
        EXPECT_EQ(cl->GetTriangles().size(), 2u * 299u * 298u);
        for (const auto& t : cl->GetTriangles())
            ASSERT_FALSE(t.IsFlagged());
        EXPECT_TRUE(cl->IsBuilt());
        EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
    }
    {
        heightmap_geometry g(300, 300, 0.1, 0.1, Point(0, 0, 0));
        g.SetHeight(10, 10, 1.0);
        auto cl = g.MakeCLGeometry(3.0, 0.01, 0.01, bv::progress::Create());
        ASSERT_TRUE(cl);
        EXPECT_EQ(cl->GetPoints().size(), 90000u);
        EXPECT_TRUE(cl->GetTriangles().empty());
        EXPECT_TRUE(cl->GetLines().empty());
        // Point normals are unit vectors.
        for (const auto& p : cl->GetPoints()) {
            const Pointf& n = p.GetNormal();
            ASSERT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-5);
        }
    }
}

TEST(HeightmapGeometry, ArchiveRoundTripAndDamagedChecksum)
{
    heightmap_geometry g(3, 2, 0.25, 0.5, Point(1, 2, 3));
    g.SetHeight(2, 1, 7.5);
    bv::archive_buffer_out out;
    ASSERT_TRUE(g.Save(out));

    // The size must match the saved grid, while pitch and origin differ on purpose, so that the
    // comparisons prove they were read from the archive.
    heightmap_geometry back(3, 2, 1, 1, Point(0, 0, 0));
    bv::archive_buffer_in in(out.GetBuffer());
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.GetPoint(2, 1), g.GetPoint(2, 1));
    EXPECT_EQ(back.GetDy(), 0.5);

    std::string damaged = out.GetBuffer();
    // One flipped bit near the end is enough for the load to return false.
    damaged[damaged.size() - 6] ^= 0x10;
    bv::archive_buffer_in bad(damaged);
    heightmap_geometry other(3, 2, 1, 1, Point(0, 0, 0));
    EXPECT_FALSE(other.Load(bad));
}

// A damaged size: a width of 0 with a height of 2^31 - 1 used to spin over
// every empty row. A size that is not the grid's is refused with a message,
// a short archive fails, and neither changes the geometry.
TEST(HeightmapGeometry, DamagedSizeOrShortArchiveIsRefusedAndChangesNothing)
{
    // Writes only the fields ahead of the heights. The 9s and 2s differ from the receiving grid's
    // origin of 0 and pitch of 1, so a value stored too early would show.
    auto header = [](int32_t width, int32_t height) {
        bv::archive_buffer_out out;
        out << 9.0 << 9.0 << 9.0 << 2.0 << 2.0 << width << height;
        return out;
    };
    // The last pair is a plausible size that merely differs from 3 x 2, so an exact match is
    // demanded, not just a sane range.
    for (const auto& [w, h] : {std::pair{0, 2147483647}, std::pair{-1, 2147483647}, std::pair{2147483647, 2},
                               std::pair{4, 3}}) {
        heightmap_geometry g(3, 2, 1, 1, Point(0, 0, 0));
        bv::archive_buffer_in in(header(w, h).GetBuffer());
        EXPECT_THROW(g.Load(in), bv::Exception) << w << " x " << h;
        EXPECT_EQ(g.GetOrigin(), Point(0, 0, 0));
    }
    // The size is right here, but one height follows where six are due. This case returns false
    // instead of throwing, and node (0, 0) must still read 0, not the 5 that was available.
    bv::archive_buffer_out shortArchive = header(3, 2);
    shortArchive << 5.0f;
    heightmap_geometry g(3, 2, 1, 1, Point(0, 0, 0));
    bv::archive_buffer_in in(shortArchive.GetBuffer());
    EXPECT_FALSE(g.Load(in));
    EXPECT_EQ(g.GetOrigin(), Point(0, 0, 0));
    EXPECT_EQ(g.GetDx(), 1.0);
    EXPECT_EQ(g.GetPoint(0, 0).z, 0.0);
}

} // namespace
