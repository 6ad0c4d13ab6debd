#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>
#include <cmath>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/OutlineOffsetter.h"
#include "region_shapes.h"

namespace {

constexpr double kTolerance = 0.01;

// Distance in XY from p to the outline of the axis-aligned rectangle.
double DistanceToRect(const Point& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

int Orientation(const CPolyline& p) { return CPolylinef(p).Orientation(); }

std::vector<OffsetRegion> Offset(const std::vector<CPolyline2d>& outlines, double distance)
{
    OutlineOffsetter offsetter(kTolerance);
    for (const CPolyline2d& o : outlines)
        offsetter.AddOutline(o);
    EXPECT_TRUE(offsetter.Offset(distance, bv::progress::Create()));
    return offsetter.GetRegions();
}

}  // namespace

TEST(OutlineOffsetter, SquareGrowsWithCornersRoundedAtTheDistance)
{
    const auto regions = Offset({RectOutline2d(0, 0, 100, 100)}, 5);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0].holes.empty());
    const CPolyline& outline = regions[0].outline;
    EXPECT_EQ(Orientation(outline), 1);
    EXPECT_TRUE(outline.First().IsIdentical(outline.Last()));
    const BoundingBox box = outline.GetBoundingBox();
    EXPECT_NEAR(box.GetMin().x, -5, kTolerance);
    EXPECT_NEAR(box.GetMax().y, 105, kTolerance);
    // Every point lies 5 from the square: a sharp corner at (105, 105) would be 7.07 away.
    int cornerPoints = 0;
    for (const Point& p : outline.points) {
        EXPECT_NEAR(DistanceToRect(p, 0, 0, 100, 100), 5, kTolerance) << p.x << "," << p.y;
        if (p.x > 100.5 && p.y > 100.5)
            ++cornerPoints;
    }
    EXPECT_GT(cornerPoints, 3);
    // The arcs are thinned to the tolerance, not left at the clipping resolution.
    EXPECT_LT(outline.Size(), 400);
}

TEST(OutlineOffsetter, RingKeepsItsHoleShrunkByTheDistance)
{
    const auto regions = Offset({RectOutline2d(0, 0, 100, 100), RectOutline2d(30, 30, 70, 70)}, 5);
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(regions[0].holes.size(), 1u);
    const BoundingBox outer = regions[0].outline.GetBoundingBox();
    EXPECT_NEAR(outer.GetMin().x, -5, kTolerance);
    EXPECT_NEAR(outer.GetMax().x, 105, kTolerance);
    const CPolyline& hole = regions[0].holes[0];
    EXPECT_EQ(Orientation(hole), -1);
    const BoundingBox inner = hole.GetBoundingBox();
    EXPECT_NEAR(inner.GetMin().x, 35, kTolerance);
    EXPECT_NEAR(inner.GetMin().y, 35, kTolerance);
    EXPECT_NEAR(inner.GetMax().x, 65, kTolerance);
    EXPECT_NEAR(inner.GetMax().y, 65, kTolerance);
}

TEST(OutlineOffsetter, NarrowHolesCloseAndCloseOutlinesMerge)
{
    // A hole 8 wide closes under a margin of 5 on each side.
    auto regions = Offset({RectOutline2d(0, 0, 100, 100), RectOutline2d(46, 10, 54, 90)}, 5);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0].holes.empty());

    // Two outlines 8 apart become one region; 12 apart they stay two.
    regions = Offset({RectOutline2d(0, 0, 40, 40), RectOutline2d(48, 0, 88, 40)}, 5);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(regions[0].outline.GetBoundingBox().GetSize().x, 98, kTolerance);
    regions = Offset({RectOutline2d(0, 0, 40, 40), RectOutline2d(52, 0, 92, 40)}, 5);
    EXPECT_EQ(regions.size(), 2u);
}

TEST(OutlineOffsetter, ZeroDistanceGivesTheCleanedOutlines)
{
    // Two overlapping squares are united first; the result keeps its size.
    const auto regions = Offset({RectOutline2d(0, 0, 50, 50), RectOutline2d(25, 25, 75, 75)}, 0);
    ASSERT_EQ(regions.size(), 1u);
    const BoundingBox box = regions[0].outline.GetBoundingBox();
    EXPECT_NEAR(box.GetMin().x, 0, 1e-9);
    EXPECT_NEAR(box.GetMax().x, 75, 1e-9);
    EXPECT_EQ(regions[0].outline.Size(), 9);  // 8 corners, closed
}

TEST(OutlineOffsetter, RegionsAreBuiltOnce)
{
    OutlineOffsetter offsetter(kTolerance);
    offsetter.AddOutline(RectOutline2d(0, 0, 10, 10));
    offsetter.Offset(1, bv::progress::Create());
    std::vector<OffsetRegion>& first = offsetter.GetRegions();
    ASSERT_EQ(first.size(), 1u);
    first[0].holes.push_back(RectOutline(1, 1, 2, 2));  // a mark a recomputation would lose
    std::vector<OffsetRegion>& second = offsetter.GetRegions();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second[0].holes.size(), 1u);

    offsetter.Offset(2, bv::progress::Create());  // a new offset starts afresh
    EXPECT_TRUE(offsetter.GetRegions()[0].holes.empty());
}

// A part anywhere a position may lie (its program zero far from it puts it
// far from the origin), and of any size up to a machine's travel: its outline
// grown by the distance, every time, wherever it lies.
TEST(OutlineOffsetter, APartFarFromTheOriginKeepsItsOutline)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> place(-100000.0, 100000.0);
    std::uniform_real_distribution<double> side(0.5, 10000.0);
    std::uniform_real_distribution<double> grow(0.01, 50.0);
    std::vector<std::array<double, 5>> cases = {{10001, 0, 9, 10, 1}, {-10040, -3, 90, 50, 8}, {99990, 99990, 10, 10, 1},
                                               {-100000, 0, 10000, 10, 50}};
    for (int i = 0; i < 40; ++i)
        cases.push_back({place(random), place(random), side(random), side(random), grow(random)});
    for (const auto& [x, y, w, h, d] : cases) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y << " size " << w << " x " << h << " grown " << d);
        const auto regions = Offset({RectOutline2d(x, y, x + w, y + h)}, d);
        ASSERT_EQ(regions.size(), 1u);
        const BoundingBox box = regions[0].outline.GetBoundingBox();
        // The clipping works in thousandths of a millimetre.
        EXPECT_NEAR(box.GetMin().x, x - d, 0.002 + kTolerance);
        EXPECT_NEAR(box.GetMax().x, x + w + d, 0.002 + kTolerance);
        EXPECT_NEAR(box.GetMin().y, y - d, 0.002 + kTolerance);
        EXPECT_NEAR(box.GetMax().y, y + h + d, 0.002 + kTolerance);
    }
}

TEST(OutlineOffsetter, ArcToleranceIsASixthOfTheToleranceInMillimetres)
{
    // 0.01 mm / 6 in thousandths of a millimetre.
    EXPECT_NEAR(OutlineOffsetter::ArcToleranceUnits(0.01), 10.0 / 6.0, 1e-12);
}

TEST(OutlineOffsetter, ANonFiniteOutlineIsRefusedNotConverted)
{
    CPolyline2d broken = RectOutline2d(0, 0, 10, 10);
    broken.At(2).x = std::nan("");
    OutlineOffsetter offsetter(kTolerance);
    offsetter.AddOutline(broken);
    EXPECT_THROW(offsetter.Offset(1, bv::progress::Create()), bv::Exception);
}
