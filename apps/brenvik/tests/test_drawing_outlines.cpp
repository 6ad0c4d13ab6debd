// Closed outlines of a DXF or SVG file and the prism faces over them, without a display.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "brenvik/SvgImport.h"
#include "bv/Point.h"
#include "bv/str.h"
#include "commands/DrawingOutlines.h"
#include "drawing_fixtures.h"
#include "temp_dir.h"

namespace {

// Counter-clockwise unless asked otherwise. The four corners are given once each; the closing edge
// from the last back to the first is implied by the outline being closed.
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

// Adds up the triangles that face upwards at height z, which leaves out the walls and the bottom.
// The height is compared exactly, so z must be the very float the faces were made with, such as
// 2.0f.
double CapArea(const std::vector<CFace2>& faces, float z)
{
    double area = 0;
    for (const CFace2& f : faces) {
        if (f.normal.z < 0.5 || f.v[0].z != z)
            continue;
        // Half the cross product of two edges. For the triangle (0,0), (10,0), (10,10) this is 0.5
        // * |10 * 10 - 0 * 10| = 50, and two such triangles make the 100 of a 10 by 10 square.
        const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
        area += 0.5 * std::fabs(a.x * b.y - a.y * b.x);
    }
    return area;
}

TEST(DrawingOutlines, UnitSquarePrismHasOutwardCapsAndWalls)
{
    std::vector<CFace2> faces;
    ExtrudeOutlines({Square(0, 0, 1)}, faces, 10.0);
    // Two triangles for the top, two for the bottom and two for each of the four walls: 2 + 2 + 8
    // = 12.
    ASSERT_EQ(faces.size(), 12u);
    int top = 0, bottom = 0, walls = 0;
    for (const CFace2& f : faces) {
        // Counter-clockwise seen from the normal, which points out of the solid.
        const Pointf cross = (f.v[1] - f.v[0]).Cross(f.v[2] - f.v[0]);
        // A positive dot product means that the winding and the stored normal agree.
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
            // Points from the middle of the unit square, (0.5, 0.5), to the triangle. On the wall
            // at x = 1 it is about (0.5, ±0.17), so a normal of (1, 0, 0) gives 0.5 and an inward
            // one would give -0.5.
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
    // All three squares run counter-clockwise here, while the hole above ran clockwise with the
    // same effect. What counts is how deep an outline is nested, not its direction: 10 * 10 - 4 *
    // 4 + 2 * 2 = 88.
    ExtrudeOutlines({Square(0, 0, 10), Square(3, 3, 4), Square(4, 4, 2)}, island, 2.0);
    EXPECT_NEAR(CapArea(island, 2.0f), 100.0 - 16.0 + 4.0, 1e-4);
    std::vector<CFace2> none;
    ExtrudeOutlines({}, none, 2.0);
    EXPECT_TRUE(none.empty());
}

TEST(DrawingOutlines, DxfUnitsAndJoiningTolerance)
{
    // The tolerance is in drawing units. With a known unit it is 0.0254 mm divided by the
    // millimetres per unit: 0.0254 / 25.4 = 0.001 for inches and 0.0254 / 1000 for metres. With an
    // unknown unit the scale is ignored and 0.001 is used.
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(false, 1.0), 0.001);
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 25.4), 0.001);  // inches
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 1.0), 0.0254);  // millimetres
    EXPECT_DOUBLE_EQ(DxfJoinTolerance(true, 1000.0), 0.0000254);  // metres

    TempDir dir;
    // The header entry $MEASUREMENT with the value 1 declares a metric drawing, which is what sets
    // both known and metric below.
    const std::string path = dir.Write("square.dxf", DxfSquare(10, "9\n$MEASUREMENT\n70\n1\n"));
    std::vector<CPolyline> open, closed;
    bool metric = false, known = false;
    DxfLoadDetails details;
    ASSERT_TRUE(LoadDxfOutlines(ToWide(path), open, closed, metric, known, &details));
    EXPECT_TRUE(known);
    EXPECT_TRUE(metric);
    EXPECT_EQ(details.unitScale, 1.0);
    ASSERT_EQ(closed.size(), 1u);
    // The corners are not repeated at the end, so a closed square has four points and not five.
    EXPECT_EQ(closed[0].Size(), 4);
    EXPECT_TRUE(open.empty());

    // The details are optional; a file that cannot be opened gives false.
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
    // An entity that cannot be used is reported in the details, and the load still succeeds with
    // the rest.
    EXPECT_EQ(details.errors.size(), 1u);
    std::vector<CFace2> faces;
    ExtrudeOutlines(closed, faces, 3.0);
    EXPECT_GT(faces.size(), 100u);
}

// Closed outlines given point by point, each on a layer (DXF) or as a path of
// its own (SVG), in millimetres.
struct DrawnOutline {
    std::string layer;
    std::vector<Point> points;
};

// A ring of 200 points around (20, 20), the middle of the 40 mm page. Its area is that of the
// polygon, about 3.1411 * r², hence 78.53 for r = 5 in the table below and not the 78.54 of a true
// circle.
std::vector<Point> RingPoints(double r, double wobble = 0)
{
    std::vector<Point> points;
    for (int i = 0; i < 200; ++i) {
        // The wobble moves the odd points outwards and leaves the even ones, so the two rings
        // share half of their points and differ slightly in the others.
        const double a = 2 * M_PI * i / 200, ri = r + (i % 2 == 1 ? wobble : 0);
        points.emplace_back(20 + ri * std::cos(a), 20 + ri * std::sin(a), 0);
    }
    return points;
}

// Walks round a 10 mm square. A side contributes its start corner but not its end, which is the
// next side's start, so perSide = 1 gives 4 points and perSide = 400 gives 1,600 without doubles.
std::vector<Point> SquarePoints(int perSide)
{
    std::vector<Point> points;
    // The first corner is repeated as the fifth, so that the last side can read side + 1 like the
    // others.
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < perSide; ++i) {
            const double t = static_cast<double>(i) / perSide;
            points.emplace_back(corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                                corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), 0);
        }
    return points;
}

// Takes its points by value, so the caller's outline stays where it is.
std::vector<Point> Shifted(std::vector<Point> points, double dx)
{
    for (Point& p : points)
        p.x += dx;
    return points;
}

std::vector<DrawnOutline> TinyHoles()
{
    std::vector<DrawnOutline> holes;
    for (int i = 0; i < 400; ++i) {
        // 20 columns by 20 rows: i = 45 falls in column 5, row 2, at (10.1, 10.04). The gap
        // between neighbours is 0.01 mm, as wide as the holes themselves.
        const double x = 10 + 0.02 * (i % 20), y = 10 + 0.02 * (i / 20);
        holes.push_back({"0", {Point(x, y, 0), Point(x + 0.01, y, 0), Point(x + 0.01, y + 0.01, 0), Point(x, y + 0.01, 0)}});
    }
    return holes;
}

// Writes the value 4 for $INSUNITS, which is millimetres, and the flag 70 / 1 that closes each
// polyline. Formatting with a bare {} keeps all digits of a double, which the rows with offsets
// below a micrometre rely on.
std::string DrawnDxf(const std::vector<DrawnOutline>& outlines)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const DrawnOutline& o : outlines) {
        text += fmt::format("0\nLWPOLYLINE\n8\n{}\n90\n{}\n70\n1\n", o.layer, o.points.size());
        for (const Point& p : o.points)
            text += fmt::format("10\n{}\n20\n{}\n", p.x, p.y);
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// The page is 40 mm wide and its viewBox 40 units, so one unit is one millimetre and the
// coordinates can be written as they are.
std::string DrawnSvg(const std::vector<DrawnOutline>& outlines)
{
    std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="40mm" viewBox="0 0 40 40">)";
    for (const DrawnOutline& o : outlines) {
        text += R"(<path d=")";
        for (std::size_t i = 0; i < o.points.size(); ++i)
            text += fmt::format("{}{} {} ", i == 0 ? "M" : "L", o.points[i].x, o.points[i].y);
        text += R"(Z"/>)";
    }
    return text + "</svg>";
}

// The two readers keep what the user drew, by one rule: a letter's counter
// stays inside its ring, and an outline drawn again, by the same points or by
// others, on one layer or on several, is kept once (under the odd rule a copy
// would cancel it) and counted for the user. What lies farther apart than the
// copy distance is no copy: a thin stroke's other side, a square drawn again
// beside itself, the sides of a slot.
TEST(DrawingOutlines, SvgAndDxfKeepEachOutlineOnceAndCountTheCopies)
{
    const std::vector<Point> square = SquarePoints(1), fine = SquarePoints(400);
    // Areas follow the odd rule. A square and its copy 0.5 mm to the right leave two strips of 0.5
    // * 10, together 10; at 0.001 mm they leave 0.02. Two exact copies, if both were kept, would
    // leave 0 instead of 100. With three or five copies the area would be 100 either way, so there
    // the counts of outlines and repeats tell.
    const struct {
        const char* what;
        std::vector<DrawnOutline> drawing;
        std::size_t outlines;
        double area;  // of the part's top, mm²
        std::size_t repeats;
    } cases[] = {
        {"a letter o (rings of r 5 and r 4.6)", {{"0", RingPoints(4.6)}, {"0", RingPoints(5)}}, 2, 12.06, 0},
        {"a square written three times (4, 1,600 and 4 points)",
         {{"0", square}, {"0", fine}, {"0", square}},
         1,
         100,
         2},
        {"a square twice, on two layers", {{"0", square}, {"cut", square}}, 1, 100, 1},
        {"a square five times", {{"0", square}, {"0", square}, {"0", square}, {"0", square}, {"0", square}}, 1, 100, 4},
        {"a ring drawn twice with a 0.0001 mm wobble", {{"0", RingPoints(5)}, {"0", RingPoints(5, 0.0001)}}, 1, 78.53,
         1},
        // Copies lie within half a micrometre; what lies farther apart is drawn.
        {"a ring of a 0.05 mm stroke", {{"0", RingPoints(10.025)}, {"0", RingPoints(9.975)}}, 2, 3.14, 0},
        {"a ring of a 0.2 mm stroke", {{"0", RingPoints(10.1)}, {"0", RingPoints(9.9)}}, 2, 12.56, 0},
        {"a ring of a 0.25 mm stroke", {{"0", RingPoints(10.125)}, {"0", RingPoints(9.875)}}, 2, 15.71, 0},
        {"a square and the same 0.5 mm to the right", {{"0", square}, {"0", Shifted(square, 0.5)}}, 2, 10, 0},
        {"a square and the same 0.001 mm to the right", {{"0", square}, {"0", Shifted(square, 0.001)}}, 2, 0.02, 0},
        {"a slot 0.001 mm wide", {{"0", {Point(5, 5, 0), Point(25, 5, 0), Point(25, 5.001, 0), Point(5, 5.001, 0)}}},
         1, 0.02, 0},
        {"400 holes of 0.01 mm at a pitch of 0.02 mm", TinyHoles(), 400, 0.04, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        for (const bool dxf : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (dxf ? " (DXF)" : " (SVG)"));
            std::vector<CPolyline> closed, open;
            std::size_t repeats = 0;
            if (dxf) {
                const std::string path = dir.Write("drawing.dxf", DrawnDxf(c.drawing));
                bool metric = false, known = false;
                DxfLoadDetails details;
                ASSERT_TRUE(LoadDxfOutlines(ToWide(path), open, closed, metric, known, &details));
                repeats = details.repeats.outlines;
            } else {
                SvgLeftOut leftOut;
                ASSERT_TRUE(ReadSvgText(DrawnSvg(c.drawing), closed, open, nullptr, &leftOut));
                // The SVG reader delivers inches, while the DXF outlines stay in the drawing's
                // millimetres. Scaling lets one expected area serve both.
                for (CPolyline& outline : closed)
                    outline.Scale(25.4);
                repeats = leftOut.repeats;
            }
            EXPECT_EQ(closed.size(), c.outlines);
            std::vector<CFace2> faces;
            ExtrudeOutlines(closed, faces, 2.0);
            EXPECT_NEAR(CapArea(faces, 2.0f), c.area, 0.15);
            EXPECT_EQ(repeats, c.repeats);
        }
    }
}

// What the readers dropped as copies is told with the rest of what is left
// out, and a drawing with nothing left out asks nothing.
TEST(DrawingOutlines, TheNoticeNamesTheCopiesDropped)
{
    EXPECT_TRUE(LeftOutNotice({}).empty());
    DrawingLeftOut leftOut;
    leftOut.repeatedOutlines = 2;
    leftOut.repeatedPieces = 3;
    leftOut.flatOutlines = 4;
    leftOut.insidePieces = 5;
    leftOut.unreadablePaths = 7;
    leftOut.unreadablePathLines = {3, 0, 8, 9, 12, 15, 20};
    const std::wstring notice = LeftOutNotice(leftOut);
    // Each sentence is looked for on its own, so their order in the notice is free. The counts all
    // differ, which would show up two that were swapped.
    for (const wchar_t* told : {L"These parts of the drawing are left out of the solid:",
                                L"Outlines that repeat another, each kept once: 2",
                                L"Lines or curves that repeat another, each kept once: 3",
                                L"Closed outlines that enclose nothing: 4",
                                L"Lines or curves inside an outline that bound no region of their own: 5",
                                L"Paths with numbers too large to read: 7 (on lines 3, 8, 9, 12, 15, and 1 more)"})
        EXPECT_NE(notice.find(told), std::wstring::npos) << ToUtf8(notice);
}

}  // namespace
