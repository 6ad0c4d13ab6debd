#include <gtest/gtest.h>

#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "pocket_test_support.h"
#include "region_shapes.h"

namespace {

// A C shape opening to the right (or left when mirrored), 30 wide and 30 high.
CPolyline CShape(double x, double y, bool mirrored)
{
    CPolyline p;
    const double s = mirrored ? -1 : 1;
    p.AddPoint(x, y, 0).AddPoint(x + s * 30, y, 0).AddPoint(x + s * 30, y + 10, 0).AddPoint(x + s * 10, y + 10, 0);
    p.AddPoint(x + s * 10, y + 20, 0).AddPoint(x + s * 30, y + 20, 0).AddPoint(x + s * 30, y + 30, 0);
    p.AddPoint(x, y + 30, 0).AddPoint(x, y, 0);
    if (mirrored)
        p.Reverse();
    return p;
}

int Merge(std::vector<CPolyline>& list) { return MergePocketContours(list, bv::progress::Create()); }

}  // namespace

TEST(MergePocketContours, DropsEmptyFlatAndDuplicateOutlines)
{
    std::vector<CPolyline> list;
    EXPECT_EQ(Merge(list), 0);
    EXPECT_TRUE(list.empty());

    CPolyline line;
    line.AddPoint(0, 0, 0).AddPoint(10, 0, 0).AddPoint(0, 0, 0);
    list = {CPolyline(), line, RectOutline(0, 0, 10, 10), RectOutline(0, 0, 10, 10), RectOutline(0.05, 0, 10.05, 10)};
    // The exact copy is a duplicate; the shifted one is not equal but overlaps, and is
    // united with the first: two outlines gone.
    EXPECT_EQ(Merge(list), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(SignedArea(list[0]), 100.5, 1e-6);
}

TEST(MergePocketContours, EqualShapesFarApartAreNotDuplicates)
{
    std::vector<CPolyline> list = {RectOutline(0, 0, 10, 10), RectOutline(0.2, 0, 10.2, 10)};
    // Box corners 0.2 apart: not duplicates, but they overlap and unite.
    EXPECT_EQ(Merge(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(SignedArea(list[0]), 102, 1e-6);
}

TEST(MergePocketContours, UnitesPartlyOverlappingOutlinesIntoOneCounterClockwiseLoop)
{
    CPolyline clockwise = RectOutline(5, 5, 15, 15);
    clockwise.Reverse();
    std::vector<CPolyline> list = {RectOutline(0, 0, 10, 10), clockwise, RectOutline(100, 0, 110, 10)};
    EXPECT_EQ(Merge(list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(SignedArea(list[0]), 175, 1e-6);
    EXPECT_NEAR(SignedArea(list[1]), 100, 1e-6);
    for (const CPolyline& p : list)
        EXPECT_TRUE(p.First().IsIdentical(p.Last()));
}

TEST(MergePocketContours, KeepsNestedApartAndHoleMakingUnions)
{
    std::vector<CPolyline> nested = {RectOutline(0, 0, 100, 100), RectOutline(10, 10, 20, 20)};
    EXPECT_EQ(Merge(nested), 0);
    EXPECT_EQ(nested.size(), 2u);

    // Two C shapes facing each other overlap at both ends: their union would enclose
    // a hole, so both stay as they are.
    std::vector<CPolyline> cs = {CShape(0, 0, false), CShape(55, 0, true)};
    EXPECT_EQ(Merge(cs), 0);
    EXPECT_EQ(cs.size(), 2u);

    // Boxes overlap but the shapes are apart.
    CPolyline tri1, tri2;
    tri1.AddPoint(0, 0, 0).AddPoint(10, 0, 0).AddPoint(0, 10, 0).AddPoint(0, 0, 0);
    tri2.AddPoint(10, 10, 0).AddPoint(0, 10, 0).AddPoint(10, 0.5, 0).AddPoint(10, 10, 0);
    std::vector<CPolyline> apart = {tri1, tri2};
    EXPECT_EQ(Merge(apart), 0);
    EXPECT_EQ(apart.size(), 2u);
}

TEST(MergePocketContours, ACancelInTheFirstPhaseLeavesTheListAlone)
{
    std::vector<CPolyline> list = {RectOutline(0, 0, 10, 10), RectOutline(5, 5, 15, 15)};
    const std::vector<CPolyline> before = list;
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_EQ(MergePocketContours(list, progress), 0);
    ASSERT_EQ(list.size(), before.size());
    EXPECT_EQ(list[1].points, before[1].points);
}

TEST(MergePocketContours, AGrownUnionAbsorbsAnEarlierOutlineToo)
{
    // The second outline's box misses the first's until the first has taken in the
    // third; the second then absorbs the grown first one.
    std::vector<CPolyline> list = {RectOutline(0, 0, 10, 10), RectOutline(15, 0, 25, 10), RectOutline(8, 2, 17, 8)};
    EXPECT_EQ(Merge(list), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(SignedArea(list[0]), 230, 1e-6);
}

TEST(MergePocketContours, EveryOutlineLeavesClosedCounterClockwiseAndOnTheMicrometreGrid)
{
    // Open, clockwise and off-grid input, merged and unmerged.
    CPolyline open;
    open.AddPoint(0.00049, 0.0004, 0).AddPoint(10.0007, 0, 0).AddPoint(10.0007, 10.00031, 0).AddPoint(0, 10.00031, 0);
    CPolyline clockwise = RectOutline(-20.0004, -20.0009, -15.3337, -11.1111);
    clockwise.Reverse();
    std::vector<CPolyline> list = {open, RectOutline(5.12345, 5.12345, 15.6789, 15.6789), clockwise};
    EXPECT_EQ(Merge(list), 1);
    ASSERT_EQ(list.size(), 2u);
    for (const CPolyline& p : list)
        EXPECT_TRUE(IsClosedCcwOnGrid(p));
    // Truncated toward zero, not rounded.
    const BoundingBox box = list[1].GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.GetMin().x, -20.0);
    EXPECT_DOUBLE_EQ(box.GetMin().y, -20.0);
    EXPECT_DOUBLE_EQ(box.GetMax().x, -15.333);
    EXPECT_DOUBLE_EQ(box.GetMax().y, -11.111);
}
