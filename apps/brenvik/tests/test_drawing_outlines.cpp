// Closed outlines of a DXF file and the prism faces over them, without a display.

#include <gtest/gtest.h>

#include <cmath>

#include "bv/Point.h"
#include "bv/str.h"
#include "commands/DrawingOutlines.h"
#include "drawing_fixtures.h"
#include "temp_dir.h"

namespace {

CPolyline Square(double x0, double y0, double size, bool clockwise = false)
{
    CPolyline p;
    p.Add(x0, y0, 0);
    if (clockwise) {
        p.Add(x0, y0 + size, 0);
        p.Add(x0 + size, y0 + size, 0);
        p.Add(x0 + size, y0, 0);
    } else {
        p.Add(x0 + size, y0, 0);
        p.Add(x0 + size, y0 + size, 0);
        p.Add(x0, y0 + size, 0);
    }
    return p;
}

double CapArea(const std::vector<CFace2>& faces, float z)
{
    double area = 0;
    for (const CFace2& f : faces) {
        if (f.normal.z < 0.5 || f.v[0].z != z)
            continue;
        const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
        area += 0.5 * std::fabs(a.x * b.y - a.y * b.x);
    }
    return area;
}

TEST(DrawingOutlines, UnitSquarePrismHasOutwardCapsAndWalls)
{
    std::vector<CFace2> faces;
    ExtrudeOutlines({Square(0, 0, 1)}, faces, 10.0);
    ASSERT_EQ(faces.size(), 12u);
    int top = 0, bottom = 0, walls = 0;
    for (const CFace2& f : faces) {
        // Counter-clockwise seen from the normal, which points out of the solid.
        const Pointf cross = (f.v[1] - f.v[0]).Cross(f.v[2] - f.v[0]);
        EXPECT_GT(cross.x * f.normal.x + cross.y * f.normal.y + cross.z * f.normal.z, 0.0f);
        const Pointf centre = (f.v[0] + f.v[1] + f.v[2]) / 3.0;
        if (f.normal.z > 0.5f) {
            ++top;
            EXPECT_EQ(centre.z, 10.0f);
        } else if (f.normal.z < -0.5f) {
            ++bottom;
            EXPECT_EQ(centre.z, 0.0f);
        } else {
            ++walls;
            const Pointf outward(centre.x - 0.5f, centre.y - 0.5f, 0.0f);
            EXPECT_GT(outward.x * f.normal.x + outward.y * f.normal.y, 0.0f);
        }
    }
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 2);
    EXPECT_EQ(walls, 8);
}

TEST(DrawingOutlines, HoleIsLeftOutOfTheCaps)
{
    std::vector<CFace2> faces;
    ExtrudeOutlines({Square(0, 0, 10), Square(3, 3, 4, true)}, faces, 2.0);
    EXPECT_NEAR(CapArea(faces, 2.0f), 100.0 - 16.0, 1e-4);
    // An island inside the hole is capped again.
    std::vector<CFace2> island;
    ExtrudeOutlines({Square(0, 0, 10), Square(3, 3, 4), Square(4, 4, 2)}, island, 2.0);
    EXPECT_NEAR(CapArea(island, 2.0f), 100.0 - 16.0 + 4.0, 1e-4);
    std::vector<CFace2> none;
    ExtrudeOutlines({}, none, 2.0);
    EXPECT_TRUE(none.empty());
}

TEST(DrawingOutlines, DxfUnitsAndJoiningTolerance)
{
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(false, 1.0), 0.001);
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 25.4), 0.001);  // inches
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 1.0), 0.0254);  // millimetres
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 1000.0), 0.0000254);  // metres

    TempDir dir;
    const std::string path = dir.Write("square.dxf", DxfSquare(10, "9\n$MEASUREMENT\n70\n1\n"));
    std::vector<CPolyline> open, closed;
    bool metric = false, known = false;
    DxfLoadDetails details;
    ASSERT_TRUE(LoadDxfOutlines(ToWide(path), open, closed, metric, known, &details));
    EXPECT_TRUE(known);
    EXPECT_TRUE(metric);
    EXPECT_EQ(details.unitScale, 1.0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].Size(), 4);
    EXPECT_TRUE(open.empty());

    EXPECT_FALSE(LoadDxfOutlines(ToWide(dir / "missing.dxf"), open, closed, metric, known));
}

TEST(DrawingOutlines, MixedDrawingFromAFile)
{
    std::vector<CPolyline> open, closed;
    bool metric = false, known = false;
    DxfLoadDetails details;
    ASSERT_TRUE(LoadDxfOutlines(ToWide(std::string(DRAWING_FIXTURES_DIR) + "/mixed_part.dxf"), open, closed, metric,
                                known, &details));
    EXPECT_TRUE(known);
    EXPECT_FALSE(metric);  // declared by $INSUNITS, which says nothing of metric
    EXPECT_EQ(closed.size(), 4u);
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(details.errors.size(), 1u);
    std::vector<CFace2> faces;
    ExtrudeOutlines(closed, faces, 3.0);
    EXPECT_GT(faces.size(), 100u);
}

}  // namespace
