/*
 * Builds small sets of triangles, wraps them in parts and checks what polygon_geometry makes of
 * them: the outline loops and their height raster, the points, lines and triangles of the CL
 * geometry, transformed parts, clones, JSON and archives. Auxiliary parts run through many of the
 * tests, because they are left out of the outline but still reach the CL geometry, flagged. For
 * the outline, a slower path that traces the whole raster serves as the reference, and GetOutline
 * has to match it exactly.
 */
#include "camlib/PolygonGeometry.h"

#include "bv/BoundingBox.h"
#include "bv/ContourTracer.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/archive.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cmath>
#include <random>
#include <thread>
#include "../../bv/tests/cancel_once_started.h"

namespace {

// A flat rectangle of two upward triangles at height z.
std::vector<CFace2> Rectangle(double x0, double y0, double x1, double y1, double z)
{
    // With x0 < x1 and y0 < y1 both triangles run counter-clockwise seen from above, in agreement
    // with this normal, and share the diagonal from (x0, y0) to (x1, y1).
    const Point up(0, 0, 1);
    return {CFace2(Point(x0, y0, z), Point(x1, y0, z), Point(x1, y1, z), up),
            CFace2(Point(x0, y0, z), Point(x1, y1, z), Point(x0, y1, z), up)};
}

std::shared_ptr<bvIndexedPolygonObject> Part(const std::vector<CFace2>& faces, bool auxiliary = false)
{
    return BuildIndexedPolygonObject(faces, auxiliary);
}

double TotalArea(const std::vector<CPolyline2d>& loops)
{
    double a = 0;
    for (const CPolyline2d& l : loops)
        a += l.Area();
    return a;
}

TEST(PolygonGeometry, NoPartsOrOnlyAuxiliaryPartsGiveNoOutlineAndAnEmptyBox)
{
    polygon_geometry empty;
    EXPECT_TRUE(empty.GetOutline(0).empty());
    EXPECT_FALSE(empty.GetBoundingBox(true).IsValid());

    polygon_geometry aux;
    aux.AddPart(Part(Rectangle(0, 0, 5, 5, 1), true));
    EXPECT_TRUE(aux.GetOutline(0).empty());
    EXPECT_FALSE(aux.GetBoundingBox(true).IsValid());
    // With false the auxiliary part counts, which shows that the invalid box above comes from the
    // filter and not from a part that was never added.
    EXPECT_TRUE(aux.GetBoundingBox(false).IsValid());
}

TEST(PolygonGeometry, OutlineRasterOfAHundredByTenModel)
{
    polygon_geometry g;
    g.AddPart(Part(Rectangle(5, 7, 105, 17, 2)));
    // An auxiliary part far away and higher changes neither the raster nor the outline.
    g.AddPart(Part(Rectangle(200, 200, 210, 210, 50), true));

    const auto map = g.MakeOutlineRaster();
    // The raster adds a margin of 0.2 on each side, so the longer extent is 100 + 0.4, split into
    // 8000 cells of 0.01255.
    EXPECT_DOUBLE_EQ(map.GetCellSize(), 100.4 / 8000);
    EXPECT_EQ(map.GetWidth(), 8000);
    // 10.4 / 0.01255 is about 828.7, and the fraction is dropped.
    EXPECT_EQ(map.GetHeight(), 828);
    EXPECT_DOUBLE_EQ(map.GetOriginX(), 5 - 0.2);
    EXPECT_DOUBLE_EQ(map.GetOriginY(), 7 - 0.2);
    EXPECT_EQ(*map.GetCell(0, 0), 1.0f);          // the fill: min z - 1
    EXPECT_EQ(*map.GetCell(4000, 400), 2.0f);     // inside the part

    const auto loops = g.GetOutline(0);
    ASSERT_EQ(loops.size(), 1u);
    // The trace may be off by about one cell along the border: a perimeter of 220 times 0.01255 is
    // about 2.8, just within the tolerance.
    EXPECT_NEAR(TotalArea(loops), 1000.0, 3.0);
    const BoundingBox outline = loops[0].GetBoundingBox();
    EXPECT_LT(outline.max.x, 106.0);
    // The level plays no part.
    const auto again = g.GetOutline(1e6);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Size(), loops[0].Size());
}

TEST(PolygonGeometry, AuxiliaryPartsNeverEnterTheOutline)
{
    polygon_geometry g;
    g.AddPart(Part(Rectangle(0, 0, 10, 10, 0)));
    g.AddPart(Part(Rectangle(20, 0, 30, 10, 0)));
    // A support bridging the two, higher than both.
    g.AddPart(Part(Rectangle(5, 4, 25, 6, 10), true));
    // The support overlaps both squares, so if it entered the raster the two loops would merge
    // into one. Without it each square keeps its own loop of area 100.
    const auto loops = g.GetOutline(0);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NEAR(TotalArea(loops), 200.0, 1.0);
}

TEST(PolygonGeometry, ShortEdgesAndSmallTrianglesEnterOnlyAsPoints)
{
    // Edges of length 1, 2 and sqrt 5; the larger XY extent is 2.
    const std::vector<CFace2> tri = {CFace2(Point(0, 0, 0), Point(1, 0, 0), Point(0, 2, 0), Point(0, 0, 1))};
    struct Case {
        double minSize;
        std::size_t lines;
        std::size_t facets;
    };
    // Both limits are inclusive. At 1.0 the edge of length 1 still counts, and a hair above it is
    // gone. At 2.0 the triangle stays, since its extent equals the limit; just above, only the
    // edge of sqrt 5 (about 2.236) is left. At 3.0 nothing but the three points remains.
    for (const Case& c : {Case{0.5, 3, 1}, Case{1.0, 3, 1}, Case{1.0000001, 2, 1}, Case{2.0, 2, 1},
                          Case{2.0000001, 1, 0}, Case{3.0, 0, 0}}) {
        SCOPED_TRACE(c.minSize);
        // The size limits treat auxiliary parts like the others; only the flag on the points,
        // lines and triangles differs.
        for (bool aux : {false, true}) {
            polygon_geometry g;
            g.AddPart(Part(tri, aux));
            auto cl = g.MakeCLGeometry(1.0, c.minSize, 0.001, bv::progress::Create());
            ASSERT_TRUE(cl);
            EXPECT_TRUE(cl->IsBuilt());
            EXPECT_EQ(cl->GetPoints().size(), 3u);
            EXPECT_EQ(cl->GetLines().size(), c.lines);
            EXPECT_EQ(cl->GetTriangles().size(), c.facets);
            for (const auto& p : cl->GetPoints())
                EXPECT_EQ(p.IsFlagged(), aux);
            for (const auto& l : cl->GetLines())
                EXPECT_EQ(l.IsFlagged(), aux);
            for (const auto& t : cl->GetTriangles())
                EXPECT_EQ(t.IsFlagged(), aux);
        }
    }
}

TEST(PolygonGeometry, CancelReturnsAnEmptyPointer)
{
    // A large terrain so the work outlasts the cancel by far.
    std::vector<CFace2> faces;
    // Makes 250 x 250 squares, or 125000 triangles. The height moves by 2 steps modulo 5 along x
    // and by 3 along y, so squares side by side never lie at the same height and share no edges.
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x)
            for (const CFace2& f : Rectangle(x, y, x + 1, y + 1, (x * 7 + y * 3) % 5 * 0.1))
                faces.push_back(f);
    polygon_geometry g;
    g.AddPart(Part(faces));
    g.AddPart(Part(Rectangle(0, 0, 1, 1, 9)));
    // The same call must succeed when left alone; otherwise the empty pointer below would prove
    // nothing about the cancel.
    ASSERT_TRUE(g.MakeCLGeometry(1.0, 0.0, 0.001, bv::progress::Create()));

    auto progress = bv::progress::Create();
    auto cl = RunCancelledOnceStarted(progress, [&] { return g.MakeCLGeometry(1.0, 0.0, 0.001, progress); });
    EXPECT_FALSE(cl);
}

TEST(PolygonGeometry, RotatedFrameTurnsVerticesAndNormalsTogether)
{
    // A wall facing +x, and a floor.
    std::vector<CFace2> faces = {CFace2(Point(1, 0, 0), Point(1, 1, 0), Point(1, 0, 1), Point(1, 0, 0)),
                                 CFace2(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1))};
    for (bool toWorld : {true, false}) {
        SCOPED_TRACE(toWorld);
        polygon_geometry g;
        g.AddPart(Part(faces));
        CoordFrame frame;
        frame.SetRotation(Point(1, 1, 0.5), 0.7);
        frame.SetOrigin(Point(3, -2, 1));
        g.Transform(frame, toWorld);
        // Gives the expected position for either direction: the frame's own transform towards the
        // world, its inverse the other way.
        auto map = [&](const Point& p) { return toWorld ? frame.Transform(p) : frame.InverseTransform(p); };
        auto part = g.GetPart(0);
        ASSERT_EQ(part->GetTriangleCount(), 2u);
        for (int i = 0; i < 2; ++i) {
            const CFace2 t = part->GetTriangle(i);
            // Pairing by index relies on the part keeping the triangles, and the corners within
            // each, in the order they were given.
            const CFace2& s = faces[static_cast<std::size_t>(i)];
            for (int k = 0; k < 3; ++k) {
                const Point want = map(Point(s.v[k]));
                EXPECT_NEAR(t.v[k].x, want.x, 1e-5);
                EXPECT_NEAR(t.v[k].y, want.y, 1e-5);
                EXPECT_NEAR(t.v[k].z, want.z, 1e-5);
            }
            // A normal is a direction, so the frame's origin must not shift it. Subtracting the
            // image of (0, 0, 0) cancels the translation and leaves the rotation alone.
            const Point want = map(Point(s.normal)) - map(Point(0, 0, 0));
            EXPECT_NEAR(t.normal.x, want.x, 1e-5);
            EXPECT_NEAR(t.normal.y, want.y, 1e-5);
            EXPECT_NEAR(t.normal.z, want.z, 1e-5);
        }
    }

    // A pure translation moves the vertices and keeps the normals.
    polygon_geometry g;
    g.AddPart(Part(faces));
    CoordFrame shift;
    shift.SetOrigin(Point(10, 0, 0));
    g.Transform(shift, true);
    const CFace2 t = g.GetPart(0)->GetTriangle(0);
    EXPECT_FLOAT_EQ(t.v[0].x, 11.0f);
    EXPECT_FLOAT_EQ(t.normal.x, 1.0f);
}

TEST(PolygonGeometry, CopiesAreDeepAndJsonNamesTheKind)
{
    polygon_geometry g;
    g.AddPart(Part(Rectangle(0, 0, 1, 1, 0)));
    g.AddPartCopy(Part(Rectangle(2, 0, 3, 1, 0), true));
    auto copy = std::static_pointer_cast<polygon_geometry>(g.Clone());
    ASSERT_EQ(copy->GetPartCount(), 2);
    EXPECT_NE(copy->GetPart(0), g.GetPart(0));
    EXPECT_TRUE(copy->GetPart(1)->IsAuxiliary());
    EXPECT_EQ(copy->GetTriangleCount(), 4u);
    // Removing from the clone must leave the original's list untouched, so the two may not share
    // it.
    copy->RemovePart(0);
    EXPECT_EQ(g.GetPartCount(), 2);

    const json_value v = g.ToJSON();
    std::string type;
    ASSERT_TRUE(v.Get("TYPE").GetString(type, false));
    EXPECT_EQ(type, "polygon");
    double maxX = 0;
    ASSERT_TRUE(v.Get("BOUNDS").Get("max").Get("x").GetDouble(maxX, false));
    // The 3 comes from the auxiliary part, as the other ends at x = 1: the bounds in the JSON
    // cover auxiliary parts too.
    EXPECT_EQ(maxX, 3.0);
}

TEST(PolygonGeometry, ArchiveRoundTripKeepsPartsAndAShortArchiveFails)
{
    polygon_geometry g;
    g.AddPart(Part(Rectangle(0, 0, 1, 1, 0)));
    g.AddPart(Part(Rectangle(2, 0, 3, 1, 0), true));
    bv::archive_buffer_out out;
    ASSERT_TRUE(g.Save(out));

    polygon_geometry back;
    bv::archive_buffer_in in(out.GetBuffer());
    ASSERT_TRUE(back.Load(in));
    ASSERT_EQ(back.GetPartCount(), 2);
    EXPECT_TRUE(back.GetPart(1)->IsAuxiliary());
    EXPECT_EQ(back.GetTriangleCount(), 4u);

    // A count far beyond the data: fails without reserving for it.
    bv::archive_buffer_out huge;
    // The buffer holds these four bytes and nothing more, so reading the first part must already
    // fail.
    huge << int32_t(2000000000);
    polygon_geometry none;
    bv::archive_buffer_in hugeIn(huge.GetBuffer());
    EXPECT_FALSE(none.Load(hugeIn));
    EXPECT_EQ(none.GetPartCount(), 0);
}

// The checksum's answer counts, and a failed load leaves the geometry as it
// was: a count damaged to 0 once loaded as an empty geometry, and a failure
// after the first part left that part appended.
TEST(PolygonGeometry, DamagedArchiveFailsAndLeavesTheGeometryAsItWas)
{
    polygon_geometry g;
    g.AddPart(Part(Rectangle(0, 0, 1, 1, 0)));
    g.AddPart(Part(Rectangle(2, 0, 3, 1, 0)));
    bv::archive_buffer_out out;
    ASSERT_TRUE(g.Save(out));
    const std::string good = out.GetBuffer();

    // The part count is the first four bytes of the archive, so overwriting them leaves all the
    // part data as saved.
    auto withCount = [&](int32_t count) {
        std::string s = good;
        std::memcpy(s.data(), &count, 4);
        return s;
    };
    std::string lastPartDamaged = good;
    lastPartDamaged[lastPartDamaged.size() - 8] ^= 0x01;
    // The saved archive holds two parts, so the count of 1 is plausible in itself but leaves one
    // part unread. The last case cuts two bytes off the end.
    const std::string cases[] = {withCount(0), withCount(-5), withCount(1), lastPartDamaged,
                                 good.substr(0, good.size() - 2)};
    for (const std::string& bytes : cases) {
        polygon_geometry target;
        // The part already there exposes both kinds of damage: a target that was cleared would
        // count 0, and one with a part left over from the failed load would count 2 or more.
        target.AddPart(Part(Rectangle(5, 5, 6, 6, 0)));
        bv::archive_buffer_in in(bytes);
        EXPECT_FALSE(target.Load(in));
        EXPECT_EQ(target.GetPartCount(), 1);
    }
}

// The outline as it was first computed: the whole height raster filled, then
// traced cell by cell. GetOutline must give the very same loops.
std::vector<CPolyline2d> DenseOutline(const polygon_geometry& g)
{
    dimensioned_data_map<float> map = g.MakeOutlineRaster();
    // The level lies halfway between the fill, at the lowest z minus 1, and the lowest point of
    // the surface. Covered cells are thus above it and empty ones below, whatever the heights of
    // the model.
    contour_tracer tracer(&map, g.GetBoundingBox(true).GetMin().z - 0.5);
    tracer.Trace();
    // The comparison is point by point, so the tolerance here has to give the same points as
    // GetOutline does.
    for (CPolyline2d& loop : tracer.loops)
        loop.Simplify(1e-8);
    return tracer.loops;
}

std::vector<CFace2> WavyField(int n, double size)
{
    std::vector<CFace2> faces;
    // Corners are computed from the grid indices alone, so neighbouring triangles get identical
    // corners and the field has no cracks.
    const auto at = [&](int i, int j) {
        const double x = size * i / n, y = size * j / n;
        return Point(x, y, 2 * std::sin(x * 0.7) * std::cos(y * 0.5));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), Point(0, 0, 1));
            faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), Point(0, 0, 1));
        }
    return faces;
}

TEST(PolygonGeometry, OutlineFromCoveredRunsEqualsTheFullRaster)
{
    // Four sides, 5 wide, enclose a 20 x 20 opening with a 6 x 6 plate in the middle. The heights
    // run from -4 to 3, so parts well above the lowest point must be covered as well.
    std::vector<CFace2> frame;
    for (const auto& side : {Rectangle(0, 0, 30, 5, 0), Rectangle(0, 25, 30, 30, 1), Rectangle(0, 5, 5, 25, 2),
                             Rectangle(25, 5, 30, 25, 3), Rectangle(12, 12, 18, 18, -4)})
        frame.insert(frame.end(), side.begin(), side.end());
    // Squares meeting only at corners make saddles in the trace.
    std::vector<CFace2> checker;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if ((i + j) % 2 == 0) {
                const auto square = Rectangle(i, j, i + 1, j + 1, 0);
                checker.insert(checker.end(), square.begin(), square.end());
            }
    // The seed makes the soup repeatable within one build. Another standard library may draw other
    // triangles, which does no harm, as both outlines are computed from the same faces.
    std::mt19937 random(79);
    std::uniform_real_distribution<double> coordinate(0, 50), height(-3, 3);
    std::vector<CFace2> soup;
    for (int k = 0; k < 80; ++k) {
        const Point a(coordinate(random), coordinate(random), height(random));
        // Dividing by 5 and taking off 5 maps 0 to 50 onto -5 to 5, so the triangles stay small
        // against the field. The x offset of c spans only -1 to 1, which adds slivers.
        const Point b = a + Point(coordinate(random) / 5 - 5, coordinate(random) / 5 - 5, height(random));
        const Point c = a + Point(coordinate(random) / 25 - 1, coordinate(random) / 5 - 5, height(random));
        soup.emplace_back(a, b, c, Point(0, 0, 1));
    }
    // Heights so far apart that spans near the lowest point are checked cell by cell.
    const std::vector<CFace2> steep = {CFace2(Point(0, 0, -1e5), Point(40, 3, 1e5), Point(7, 30, 0), Point(0, 0, 1))};
    const struct {
        const char* name;
        std::vector<CFace2> faces;
    } cases[] = {
        {"plate", Rectangle(5, 7, 105, 17, 2)}, {"frame with an island", frame}, {"checker", checker},
        {"triangle soup", soup},                {"wavy field", WavyField(30, 60)}, {"steep", steep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        polygon_geometry g;
        g.AddPart(Part(c.faces));
        const std::vector<CPolyline2d> expected = DenseOutline(g);
        const std::vector<CPolyline2d> loops = g.GetOutline(0);
        // Two empty results would compare equal, so the reference has to contain something.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(loops.size(), expected.size());
        for (std::size_t i = 0; i < loops.size(); ++i) {
            ASSERT_EQ(loops[i].points.size(), expected[i].points.size()) << "loop " << i;
            for (std::size_t k = 0; k < loops[i].points.size(); ++k) {
                // Exact equality is meant: the order of the loops, the starting point of each and
                // every coordinate must agree with the reference, with no tolerance.
                EXPECT_EQ(loops[i].points[k].x, expected[i].points[k].x);
                EXPECT_EQ(loops[i].points[k].y, expected[i].points[k].y);
            }
        }
    }
}

} // namespace
