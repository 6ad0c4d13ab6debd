// The shapes, markers and hatching the view's display objects are built from.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "view/GLColor.h"
#include "view/HatchedRegion.h"
#include "view/ProgramZeroMarker.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view/SceneShapes.h"

namespace {

// Checks the geometry helpers through the points and triangles they put into the caller's vectors,
// and the program-zero markers through the bounds of an object table. The helpers at the top
// convert stored points, measure triangles and compare vertex order with normals for the shape
// tests. The marker tests use the returned ids in their order of creation, removing some objects
// so that the bounds of the rest can be read alone. The choice between the marker forms is a
// global setting, so their fixture saves and restores it.
std::vector<Point> PointsOf(const CPolylinef& line)
{
    return std::vector<Point>(line.points.begin(), line.points.end());
}

// Half the length of the cross product of two edges. It is zero when the corners lie on one line
// or coincide, which is how the arrow test finds flat triangles.
double Area(const CFace2& f)
{
    return (Point(f.v[1]) - Point(f.v[0])).Cross(Point(f.v[2]) - Point(f.v[0])).Length() / 2.0;
}

// Every triangle's vertex order agrees with its normal.
void ExpectOutwardOrder(const std::vector<CFace2>& faces)
{
    for (const CFace2& f : faces) {
        const Point n = (Point(f.v[1]) - Point(f.v[0])).Cross(Point(f.v[2]) - Point(f.v[0]));
        // The strict comparison also fails a triangle without area, since its cross product is
        // zero. Use this helper only on shapes without flat triangles.
        EXPECT_GT(n.Dot(Point(f.normal)), 0.0);
    }
}

TEST(SceneShapes, ThePalette)
{
    struct Case {
        const GLColor& color;
        float r, g, b;
    };
    const Case cases[] = {
        {GLColor::Black, 0, 0, 0},        {GLColor::Blue, 0, 0, 1},         {GLColor::Cyan, 0, 1, 1},
        {GLColor::DarkGray, .25f, .25f, .25f}, {GLColor::DarkGrey, .25f, .25f, .25f}, {GLColor::Gold, .78f, .57f, .11f},
        {GLColor::Gray, .5f, .5f, .5f},   {GLColor::Green, 0, 1, 0},        {GLColor::LightGray, .75f, .75f, .75f},
        {GLColor::Magenta, 1, 0, 1},      {GLColor::Red, 1, 0, 0},          {GLColor::White, 1, 1, 1},
        {GLColor::Yellow, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.r, c.r);
        EXPECT_EQ(c.color.g, c.g);
        EXPECT_EQ(c.color.b, c.b);
        EXPECT_EQ(c.color.a, 1.0f);
        EXPECT_TRUE(c.color.set);
    }
    // The set flag, not alpha, tells a default colour from a chosen one: alpha is 1 in both.
    const GLColor unset;
    EXPECT_FALSE(unset.set);
    EXPECT_EQ(unset.a, 1.0f);
}

TEST(SceneShapes, RectanglesAndBoxes)
{
    std::vector<CPolylinef> lines;
    AddRectangleOutline(Point(0, 0, 0), Point(10, 5, 0), lines);
    ASSERT_EQ(lines.size(), 1u);
    // The order matters as well as the corners: along x first, then y, with the first corner
    // repeated as a fifth point to close the line.
    const std::vector<Point> outline{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {0, 0, 0}};
    EXPECT_EQ(PointsOf(lines[0]), outline);

    lines.clear();
    AddRectangleWithCross(Point(0, 0, 0), Point(10, 5, 0), lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(PointsOf(lines[0]), outline);
    // The cross runs through the middle of the sides: x = (0 + 10) / 2 = 5 for the first line and
    // y = (0 + 5) / 2 = 2.5 for the second.
    EXPECT_EQ(PointsOf(lines[1]), (std::vector<Point>{{5, 0, 0}, {5, 5, 0}}));
    EXPECT_EQ(PointsOf(lines[2]), (std::vector<Point>{{0, 2.5, 0}, {10, 2.5, 0}}));

    lines.clear();
    AddStockBox(Point(0, 0, -3), Point(4, 2, 1), lines);
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(lines[i].Size(), 5);
        EXPECT_TRUE(lines[i].First().IsIdentical(lines[i].Last()));
        for (const Pointf& p : lines[i].points)
            EXPECT_EQ(p.z, i == 0 ? 1.0f : -3.0f);
    }
    for (int i = 2; i < 6; ++i) {
        ASSERT_EQ(lines[i].Size(), 2);
        EXPECT_EQ(PointsOf(lines[i])[0], Point(lines[0].At(i - 2)));
        EXPECT_EQ(PointsOf(lines[i])[1], Point(lines[1].At(i - 2)));
    }

    std::vector<CFace2> faces;
    AddQuad(Point(0, 0, 0), Point(2, 3, 0), faces);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(Area(faces[0]) + Area(faces[1]), 6.0, 1e-9);
    ExpectOutwardOrder(faces);
}

TEST(SceneShapes, CubesFaceOutwards)
{
    std::vector<CFace2> faces;
    AddCube(Point(1, 2, 3), 2.0, faces);
    // Six sides of two triangles each.
    ASSERT_EQ(faces.size(), 12u);
    ExpectOutwardOrder(faces);
    for (const CFace2& f : faces) {
        EXPECT_NEAR(Point(f.normal).Length(), 1.0, 1e-9);
        // The normal points away from the centre.
        EXPECT_GT((Point(f.v[0]) - Point(1, 2, 3)).Dot(Point(f.normal)), 0.0);
    }
    const BoundingBox box = GetFacesBoundingBox(faces);
    // Half the edge of 2 on either side of the centre (1, 2, 3).
    EXPECT_EQ(box.min, Point(0, 1, 2));
    EXPECT_EQ(box.max, Point(2, 3, 4));
}

TEST(SceneShapes, CircularShapesCountTheirTriangles)
{
    for (const int n : {3, 8, 100}) {
        std::vector<CFace2> faces;
        MakeCylinder(Point(0, 0, 0), Point(0, 0, 5), 2.0, n, faces);
        // Four triangles for each segment: 12 for n = 3 and 400 for n = 100.
        EXPECT_EQ(faces.size(), static_cast<std::size_t>(4 * n));
        // The cylinder stands on the z axis, so dropping z leaves the distance from its axis. The
        // small margin allows for rounding.
        for (const CFace2& f : faces)
            for (const Pointf& v : f.v)
                EXPECT_LE(Point(v.x, v.y, 0).Length(), 2.0 + 1e-6);
    }

    std::vector<CFace2> arrow;
    AddArrow(Point(0, 0, 0), Point(20, 0, 0), 1.0, arrow);
    ASSERT_EQ(arrow.size(), 480u);
    int flat = 0;
    for (const CFace2& f : arrow)
        if (Area(f) < 1e-9) {
            ++flat;
            // Every flat triangle touches the tip.
            bool atTip = false;
            for (const Pointf& v : f.v)
                atTip = atTip || Point(v) == Point(20, 0, 0);
            EXPECT_TRUE(atTip);
        }
    // A quarter of the 480 triangles have no area, which is why ExpectOutwardOrder is not used on
    // the arrow.
    EXPECT_EQ(flat, 120);
    const BoundingBox box = GetFacesBoundingBox(arrow);
    // The head is twice as wide as the radius of 1 passed in, so the arrow reaches y = 2, while x
    // stops at the given end point.
    EXPECT_NEAR(box.max.y, 2.0, 1e-6);
    EXPECT_NEAR(box.max.x, 20.0, 1e-6);

    // A zero-length axis cannot give a circle.
    std::vector<CFace2> none;
    EXPECT_ANY_THROW(MakeCylinder(Point(1, 1, 1), Point(1, 1, 1), 1.0, 10, none));
}

TEST(SceneShapes, DiscsAndFansFollowTheirNormal)
{
    std::vector<CFace2> faces;
    // The normal is passed with length 2 and must come back with length 1 in each triangle.
    AddDisc(Point(0, 0, 1), Point(0, 0, 2), 3.0, 12, faces);
    ASSERT_EQ(faces.size(), 12u);
    double area = 0;
    for (const CFace2& f : faces) {
        area += Area(f);
        EXPECT_EQ(Point(f.normal), Point(0, 0, 1));
    }
    // Twelve slices of 0.5 * 3 * 3 * sin(30 degrees) = 2.25 give 27, a little less than the full
    // circle's 28.27.
    EXPECT_NEAR(area, 12 * 0.5 * 9 * std::sin(2 * M_PI / 12), 1e-4);
    ExpectOutwardOrder(faces);

    faces.clear();
    // The count belongs to the given sweep, not to a full turn: 90 degrees are still made of six
    // triangles.
    AddFan(Point(0, 0, 0), Point(1, 0, 0), 1.0, 6, 0.0, 90.0, faces);
    ASSERT_EQ(faces.size(), 6u);
    ExpectOutwardOrder(faces);
}

// Saves the global marker setting before each test and restores it afterwards, so that a test
// which changes it cannot affect the ones that follow.
class SceneMarkers : public ::testing::Test {
protected:
    void SetUp() override { previous = GetShowFullProgramZero(); }
    void TearDown() override { SetShowFullProgramZero(previous); }

    // The box of the first n objects alone.
    static BoundingBox BoundsOfFirst(scene2::object_table& table, std::vector<std::uint32_t> ids, std::size_t n)
    {
        std::vector<std::uint32_t> rest(ids.begin() + static_cast<long>(n), ids.end());
        // The other objects are gone from the table for good, so check counts or whole bounds
        // before calling this. n must not exceed the number of ids.
        table.RemoveAll(rest);
        return table.GetBounds();
    }

    bool previous = false;
};

TEST_F(SceneMarkers, BothMarkerFormsAddElevenObjects)
{
    const Point o(1, 2, 3);
    const ProgramZero zero = ProgramZero::FromOrigin(o);
    scene2::object_table full, small;
    std::vector<std::uint32_t> fullIds, smallIds;
    AddProgramZeroMarkerFull(full, zero, fullIds);
    AddProgramZeroMarkerSmall(small, zero, smallIds);
    // Equal counts let AddProgramZero return twelve ids with either form: eleven for the marker
    // and one for the stock rectangle.
    EXPECT_EQ(fullIds.size(), 11u);
    EXPECT_EQ(smallIds.size(), 11u);
    EXPECT_EQ(full.Count(), 11u);
    EXPECT_EQ(small.Count(), 11u);
    // The first three are the axes: arrows with a head of radius 2, or bare lines.
    const BoundingBox arrows = BoundsOfFirst(full, fullIds, 3);
    // The arrows along y and z have heads that reach 2 sideways, so the box starts below the
    // origin's x, at 1 - 2 = -1.
    EXPECT_NEAR(arrows.min.x, o.x - 2.0, 1e-4);
    EXPECT_NEAR(arrows.max.z, o.z + 20.0, 1e-4);
    const BoundingBox lines = BoundsOfFirst(small, smallIds, 3);
    EXPECT_EQ(lines.min, o);
    EXPECT_EQ(lines.max, o + Point(20, 20, 20));
}

TEST_F(SceneMarkers, AddProgramZeroChoosesTheMarkerAndAddsTheStockRectangle)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    std::shared_ptr<CJob> job = doc->GetJob();
    ASSERT_TRUE(job->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -10), Point(40, 30, 0)))));
    const std::shared_ptr<cam_setup> setup = job->GetSetup(0);
    ASSERT_TRUE(setup);
    const Point o = setup->GetProgramZero().GetOrigin();

    struct Case {
        bool full, forceSmall, arrows;
    };
    // Arrows need the global setting on and forceSmall off; forceSmall wins over the setting.
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}, Case{false, true, false}}) {
        SetShowFullProgramZero(c.full);
        scene2::object_table table;
        std::vector<std::uint32_t> ids;
        AddProgramZero(table, *job, *setup, c.forceSmall, ids);
        ASSERT_EQ(ids.size(), 12u);
        const BoundingBox axes = BoundsOfFirst(table, ids, 3);
        // Arrow heads reach 2 below the origin's x and bare lines start on it, so a threshold of 1
        // separates the two forms.
        EXPECT_EQ(axes.min.x < o.x - 1.0, c.arrows) << c.full << c.forceSmall;
    }

    // The rectangle lies under the stock in the setup's frame, its transform
    // carrying it into place; its own box is the frame's.
    SetShowFullProgramZero(false);
    scene2::object_table table;
    std::vector<std::uint32_t> ids;
    AddProgramZero(table, *job, *setup, false, ids);
    // The rectangle's id comes last, so removing the first eleven leaves it alone in the table.
    std::vector<std::uint32_t> marker(ids.begin(), ids.begin() + 11);
    table.RemoveAll(marker);
    ASSERT_EQ(table.Count(), 1u);
    const BoundingBox stockInFrame = job->GetStock()->GetBoundingBox(setup->GetProgramZero().GetFrame());
    const BoundingBox rect = table.GetBounds();
    EXPECT_EQ(rect.min, stockInFrame.min);
    EXPECT_NEAR(rect.max.x, stockInFrame.max.x, 1e-4);
    EXPECT_NEAR(rect.max.y, stockInFrame.max.y, 1e-4);
    // The rectangle's upper z equals the stock's lower z: it is flat and lies at the bottom of the
    // stock.
    EXPECT_NEAR(rect.max.z, stockInFrame.min.z, 1e-4);
}

TEST(SceneHatching, HatchLinesRiseAt45DegreesOnAnOriginGrid)
{
    std::vector<CPolylinef> list;
    // An empty outline adds nothing, not even an empty line.
    AddHatchedRegion(CPolylinef(), 2.54, list);
    EXPECT_TRUE(list.empty());

    CPolylinef square(Pointf(0, 0, 3), Pointf(10, 0, 3), Pointf(10, 10, 3), Pointf(0, 10, 3));
    const double s = 2.0;
    AddHatchedRegion(square, s, list);
    // Guarantees at least three hatch lines after the outline, so the loop below has something to
    // check.
    ASSERT_GT(list.size(), 3u);
    CPolylinef closed = square;
    closed.Close();
    // The square is passed open, and the first line added is its closed outline.
    EXPECT_EQ(PointsOf(list[0]), PointsOf(closed));
    for (std::size_t i = 1; i < list.size(); ++i) {
        ASSERT_EQ(list[i].Size(), 2);
        const Point a(list[i].At(0)), b(list[i].At(1));
        EXPECT_NEAR(a.z, 3.0, 1e-6);
        EXPECT_NEAR(b.z, 3.0, 1e-6);
        // Direction (1, 1): x - y is constant along a line, and a multiple of
        // s * sqrt(2) on the grid anchored at the origin.
        EXPECT_NEAR(a.x - a.y, b.x - b.y, 1e-4);
        // Lines s apart differ by s * sqrt(2) in x - y, here about 2.83. Across this square x - y
        // runs from -10 to 10, so k lies between -3 and 3.
        const double k = (b.x - b.y) / (s * std::sqrt(2.0));
        EXPECT_NEAR(k, std::round(k), 1e-4);
        // Both ends on the square's boundary.
        for (const Point& p : {a, b}) {
            const bool onEdge = std::abs(p.x) < 1e-4 || std::abs(p.x - 10) < 1e-4 || std::abs(p.y) < 1e-4 ||
                                std::abs(p.y - 10) < 1e-4;
            EXPECT_TRUE(onEdge) << p;
        }
    }

    // A spacing that is not positive leaves only the outline.
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        std::vector<CPolylinef> outlineOnly;
        // NaN compares false with any number, so a test for spacing <= 0 would let it through; the
        // condition has to be that the spacing is greater than zero.
        AddHatchedRegion(square, bad, outlineOnly);
        EXPECT_EQ(outlineOnly.size(), 1u);
    }
}

} // namespace
