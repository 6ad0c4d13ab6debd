// Joining a drawing's pieces into closed outlines, within and across layers.

#include <gtest/gtest.h>

#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "bv/str.h"
#include "dxf_text.h"

#include <cmath>
#include <random>

namespace {

// These drawings leave their unit unsaid, as their joining tolerance does.
constexpr double kUnitlessCopyDistance = OutlineCopyDistance(false, 1.0);

struct Outlines {
    std::vector<CPolyline> closed, open;
};

Outlines Collect(const DxfPairs& entities, double tolerance = 0.001)
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(entities));
    Outlines result;
    CollectDrawingOutlines(reader.GetLayers(), tolerance, kUnitlessCopyDistance, result.closed, result.open);
    return result;
}

DxfPairs Square(double size, double gap, const std::string& layerA, const std::string& layerB)
{
    // The last side stops short of the start by the gap.
    return DxfLine(0, 0, size, 0, layerA) + DxfLine(size, size, size, 0, layerA) +
           DxfLine(size, size, 0, size, layerB) + DxfLine(0, size, 0, gap, layerB);
}

TEST(JoinOpenPolylines, FourLinesMakeOneSquare)
{
    const Outlines o = Collect(Square(10, 0, "0", "0"));
    ASSERT_EQ(o.closed.size(), 1u);
    EXPECT_TRUE(o.open.empty());
    // Both meeting points are kept by each join, the simplification then drops the copies.
    ASSERT_EQ(o.closed[0].Size(), 4);
    for (const Point& corner : {Point(0, 0, 0), Point(10, 0, 0), Point(10, 10, 0), Point(0, 10, 0)}) {
        bool found = false;
        for (const Point& p : o.closed[0])
            found = found || p == corner;
        EXPECT_TRUE(found) << corner.x << "," << corner.y;
    }
}

TEST(JoinOpenPolylines, GapsJoinWithinTheToleranceOrAcrossLayersAtEightTimesIt)
{
    struct Case {
        const char* name;
        DxfPairs drawing;
        std::size_t closed, open;
    } cases[] = {
        {"gap 0.0005 in one layer", Square(10, 0.0005, "0", "0"), 1, 0},
        {"gap 0.005 in one layer joins across at 8 tau", Square(10, 0.005, "0", "0"), 1, 0},
        {"one outline over two layers", Square(10, 0, "A", "B"), 1, 0},
        {"gap 0.01 stays open", Square(10, 0.01, "0", "0"), 0, 1},
    };
    for (const Case& c : cases) {
        const Outlines o = Collect(c.drawing);
        EXPECT_EQ(o.closed.size(), c.closed) << c.name;
        EXPECT_EQ(o.open.size(), c.open) << c.name;
    }
}

// The 0.005 gap is not closed by the joining within the layer itself.
TEST(JoinOpenPolylines, WithinLayerToleranceIsStrict)
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(Square(10, 0.005, "0", "0")));
    std::vector<CPolyline> open = reader.GetLayers().back().polylines, closed;
    JoinOpenPolylines(open, closed, 0.001, kUnitlessCopyDistance);
    EXPECT_TRUE(closed.empty());
    ASSERT_EQ(open.size(), 1u);
    JoinOpenPolylines(open, closed, 0.008, kUnitlessCopyDistance);
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_TRUE(open.empty());
}

TEST(JoinOpenPolylines, ShortLinesCirclesAndEmptyPolylines)
{
    const Outlines o = Collect(DxfLine(0, 0, 0.0001, 0, "L") +
                               DxfPairs{{0, "CIRCLE"}, {8, "C"}, {10, "50"}, {20, "50"}, {30, "0"}, {40, "10"},
                                        {0, "POLYLINE"}, {8, "E"}, {66, "1"}, {70, "1"}, {0, "SEQEND"}});
    // A two-point line nearly closing stays open (closing needs more than two points).
    ASSERT_EQ(o.open.size(), 1u);
    EXPECT_EQ(o.open[0].Size(), 2);
    // The circle loses only its repeated last point.
    ASSERT_EQ(o.closed.size(), 1u);
    EXPECT_EQ(o.closed[0].Size(), ArcSteps(10, 6.283185307179586, 0.001));
}

// An outline drawn again is kept once whichever layer holds the copy (two
// would cancel each other under the odd rule), and every copy is counted:
// outlines, and the lines they are drawn of.
TEST(JoinOpenPolylines, DuplicatesAreKeptOnceAndCounted)
{
    const struct {
        const char* what;
        DxfPairs drawing;
        std::size_t outlines, pieces;
    } cases[] = {
        // Every layer's lines are joined together: the copy is told by its lines.
        {"a square of lines on two layers", Square(10, 0, "0", "0") + Square(10, 0, "1", "1"), 0, 4},
        {"a square of lines drawn twice on one layer", Square(10, 0, "0", "0") + Square(10, 0, "0", "0"), 0, 4},
        {"a square of lines drawn three times on one layer",
         Square(10, 0, "0", "0") + Square(10, 0, "0", "0") + Square(10, 0, "0", "0"), 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DXFReader reader;
        reader.ReadDxfText(DxfEntities(c.drawing));
        std::vector<CPolyline> closed, open;
        const DrawingRepeats repeats = CollectDrawingOutlines(reader.GetLayers(), 0.001, kUnitlessCopyDistance, closed, open);
        EXPECT_EQ(closed.size(), 1u);
        EXPECT_TRUE(open.empty());
        EXPECT_EQ(repeats.outlines, c.outlines);
        EXPECT_EQ(repeats.pieces, c.pieces);
    }
}

}  // namespace

namespace {

double ShoelaceArea(const CPolyline& outline)
{
    double twice = 0;
    for (int i = 0; i < outline.Size(); ++i) {
        const Point& a = outline.At(i);
        const Point& b = outline.At((i + 1) % outline.Size());
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice / 2);
}

// A drawing as a CAD program writes it: tables, a block, an insert, text, and
// outlines from every entity kind over three layers.
TEST(JoinOpenPolylines, MixedDrawingGivesItsFourOutlines)
{
    DXFReader reader;
    ASSERT_TRUE(reader.ReadDxfFile(ToWide(std::string(TEST_DATA_DIR) + "/dxf/mixed_part.dxf")));
    EXPECT_TRUE(reader.UnitsKnown());
    EXPECT_EQ(reader.GetUnitScale(), 1.0);
    ASSERT_EQ(reader.GetBlocks().size(), 1u);
    EXPECT_EQ(reader.GetBlocks()[0].name, "Bolt");
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    EXPECT_NE(reader.GetErrors()[0].find(L"INSERT BLOCK NOT IMPLEMENTED"), std::wstring::npos);

    std::vector<CPolyline> closed, open;
    CollectDrawingOutlines(reader.GetLayers(), 0.0254, OutlineCopyDistance(true, 1.0), closed, open);
    ASSERT_EQ(closed.size(), 4u);
    ASSERT_EQ(open.size(), 1u);  // the engraved spline
    double plateArea = 0;
    for (const CPolyline& outline : closed) {
        const BoundingBox box = outline.GetBoundingBox();
        if (box.GetSize().x > 99)
            plateArea = ShoelaceArea(outline);
    }
    // 100 x 60 less the corner the quarter circle of radius 10 rounds off.
    EXPECT_NEAR(plateArea, 6000 - 100 + 3.14159265 * 100 / 4, 0.5);
}

}  // namespace
