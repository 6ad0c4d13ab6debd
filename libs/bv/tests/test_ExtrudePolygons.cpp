#include "bv/ExtrudePolygons.h"
#include "bv/Tessellator.h"
#include "bv/progress.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/VertexHash.h"
#include "bv/PolygonObject.h"
#include "polyline_builders.h"
#include "cancel_once_started.h"
#include "layout_drawings.h"
#include "../src/SweepFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The faces' directed edges, their corners welded, and how often each appears.
std::map<std::pair<int, int>, int> DirectedEdges(const std::vector<CFace2>& faces)
{
    VertexHash hash(0.0025, 50000);
    std::map<std::pair<int, int>, int> directed;
    for (const CFace2& f : faces) {
        int idx[3];
        for (int k = 0; k < 3; ++k)
            idx[k] = hash.FindOrAdd(Point(f.v[k].x, f.v[k].y, f.v[k].z));
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[2] == idx[0])
            continue;
        for (int k = 0; k < 3; ++k)
            ++directed[{idx[k], idx[(k + 1) % 3]}];
    }
    return directed;
}

// Checks that every directed edge appears once and its reverse once: a
// closed, consistently oriented solid.
void ExpectClosedAndConsistent(const std::vector<CFace2>& faces)
{
    const auto directed = DirectedEdges(faces);
    for (const auto& [e, n] : directed) {
        EXPECT_EQ(n, 1) << e.first << "->" << e.second;
        auto back = directed.find({e.second, e.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1)
            << "open edge " << e.first << "-" << e.second;
    }
}

// Checks that every directed edge appears as often as its reverse: no crack,
// where the odd rule's region may pinch at a point (where edges cross,
// opposite corners are inside).
void ExpectWatertight(const std::vector<CFace2>& faces)
{
    const auto directed = DirectedEdges(faces);
    std::size_t open = 0;
    for (const auto& [e, n] : directed) {
        const auto back = directed.find({e.second, e.first});
        open += back == directed.end() || back->second != n ? 1 : 0;
    }
    EXPECT_EQ(open, 0u);
}

TEST(ExtrudePolygons, UnitSquareGivesTwelveOutwardFacesOfAClosedSolid)
{
    const auto faces = BuildExtrusionFaces({Rect(0, 0, 1, 1)}, 1.0f, 0.0f);
    ASSERT_EQ(faces.size(), 12u);
    int up = 0, down = 0, walls = 0;
    for (const CFace2& f : faces) {
        EXPECT_TRUE(f.CheckOrder());
        if (f.normal.z > 0.5f) {
            ++up;
            for (const auto& v : f.v)
                EXPECT_EQ(v.z, 1.0f);
        } else if (f.normal.z < -0.5f) {
            ++down;
            for (const auto& v : f.v)
                EXPECT_EQ(v.z, 0.0f);
        } else {
            ++walls;
            // Outward from a counter-clockwise outline: away from the square's centre.
            double cx = (f.v[0].x + f.v[1].x + f.v[2].x) / 3 - 0.5;
            double cy = (f.v[0].y + f.v[1].y + f.v[2].y) / 3 - 0.5;
            EXPECT_GT(cx * f.normal.x + cy * f.normal.y, 0);
        }
    }
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);
    EXPECT_EQ(walls, 8);
    ExpectClosedAndConsistent(faces);

    auto obj = ExtrudePolygons({Rect(0, 0, 1, 1)}, 1.0f, 0.0f);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetKind(), 0);
    EXPECT_EQ(obj->GetTriangleCount(), 12u);
}

TEST(ExtrudePolygons, RepeatedClosingPointAndDroppedPointsStillCloseTheSolid)
{
    CPolyline closed = Rect(0, 0, 2, 1);
    closed.Add(Point(0, 0, 0));
    const auto closedFaces = BuildExtrusionFaces({closed}, 3.0f, 1.0f);
    EXPECT_EQ(closedFaces.size(), 12u);
    ExpectClosedAndConsistent(closedFaces);

    // A point the simplification drops must not leave a wall vertex without a cap vertex.
    CPolyline bump;
    for (const Point& p : {Point(0, 0, 0), Point(1, 0.00001, 0), Point(2, 0, 0), Point(2, 1, 0), Point(0, 1, 0)})
        bump.Add(p);
    ExpectClosedAndConsistent(BuildExtrusionFaces({bump}, 1.0f, 0.0f));

    // A ring: outer counter-clockwise, hole clockwise, so every wall faces out of the material.
    ExpectClosedAndConsistent(BuildExtrusionFaces({Rect(0, 0, 3, 3), Rect(1, 1, 2, 2, 0, false)}, 1.0f, 0.0f));
}

TEST(ExtrudePolygons, NoOutlinesGiveAnEmptyObject)
{
    EXPECT_TRUE(BuildExtrusionFaces({}, 1.0f, 0.0f).empty());
    auto obj = ExtrudePolygons({}, 1.0f, 0.0f);
    ASSERT_TRUE(obj);
    EXPECT_TRUE(obj->IsEmpty());
}

} // namespace

namespace {

double TopCapArea(const std::vector<CFace2>& faces)
{
    double area = 0;
    for (const CFace2& f : faces)
        if (f.normal.z > 0.5f) {
            const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
            area += 0.5 * std::fabs(a.x * b.y - a.y * b.x);
        }
    return area;
}

// `count` bars across and `count` bars down, 2 * count + 1 long and 1 wide,
// each crossing every bar of the other kind at four points and touching none.
std::vector<CPolyline> Lattice(int count)
{
    std::vector<CPolyline> bars;
    const double end = 2.0 * count;
    for (int i = 0; i < count; ++i) {
        bars.push_back(Rect(-1, 2.0 * i + 0.5, end, 2.0 * i + 1.5));
        bars.push_back(Rect(2.0 * i + 0.5, -1, 2.0 * i + 1.5, end));
    }
    return bars;
}

}  // namespace

// Outlines that cross are made into outlines that only meet before the caps
// are tessellated: the caps cover what the odd rule covers (the overlap of two
// squares is left open).
TEST(ExtrudePolygons, CrossingOutlinesGiveTheOddRuleRegionAsAClosedSolid)
{
    ExtrusionLoad load;
    const std::vector<CFace2> faces = BuildExtrusionFaces({Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, 1.0f, 0.0f, &load);
    EXPECT_EQ(load.crossings, 2u);
    EXPECT_NEAR(TopCapArea(faces), 16 + 16 - 2 * 4, 1e-3);

    // Seventy-five bars each way cross 22,500 times, each overlap left open.
    const std::vector<CFace2> lattice = BuildExtrusionFaces(Lattice(75), 1.0f, 0.0f, &load);
    EXPECT_EQ(load.crossings, 4u * 75 * 75);
    EXPECT_EQ(load.contacts, 0u);
    EXPECT_NEAR(TopCapArea(lattice), 2 * 75 * 151.0 - 2 * 75 * 75, 1e-2);
}

// Only edges passing through one another cross; edges that touch, meet end
// on edge, share a stretch or lie one on the other are contacts, which the
// uncrossing resolves too but which add no vertex.
TEST(ExtrudePolygons, OnlyTrueCrossingsCountAsCrossings)
{
    std::vector<CPolyline> tiles;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tiles.push_back(Rect(i, j, i + 1, j + 1));
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
        std::size_t crossings;
        bool contacts;
    } cases[] = {
        {"apart", {Rect(0, 0, 1, 1), Rect(2, 0, 3, 1)}, 0, false},
        {"a corner touching a side", {Rect(0, 0, 2, 2), Rect(2, 1, 3, 3)}, 0, true},
        {"corners meeting", {Rect(0, 0, 1, 1), Rect(1, 1, 2, 2)}, 0, true},
        {"a shared side", {Rect(0, 0, 1, 1), Rect(1, 0, 2, 1)}, 0, true},
        {"sides overlapping along a stretch", {Rect(0, 0, 2, 1), Rect(1, 1, 3, 2)}, 0, true},
        {"tiles sharing their sides", tiles, 0, true},
        {"one square through another", {Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, 2, false},
        {"a bar across a bar", {Rect(0, 1, 4, 2), Rect(1, 0, 2, 4)}, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<Point>> rings;
        for (const CPolyline& outline : c.outlines)
            rings.push_back(outline.points);
        const ExtrusionLoad load = MeasureExtrusion(rings);
        EXPECT_EQ(load.crossings, c.crossings);
        EXPECT_EQ(load.contacts > 0, c.contacts);
    }
    // Tiles sharing their sides make one plate: walls only round its rim.
    const std::vector<CFace2> plate = BuildExtrusionFaces(tiles, 1.0f, 0.0f);
    EXPECT_NEAR(TopCapArea(plate), 9.0, 1e-3);
    std::size_t walls = 0;
    for (const CFace2& f : plate)
        walls += std::fabs(f.normal.z) < 0.5f ? 1 : 0;
    EXPECT_LE(walls, 2u * 12);
}

// The bound of an extrusion is the memory it takes, measured before any of it
// is built: the largest real outlines fit a desktop of 16 GB, and outlines
// this computer cannot hold are refused naming the need. The measuring
// itself stays near-linear: nested outlines far closer together than their
// edges are long do not make it compare every edge with every other.
TEST(ExtrudePolygons, OutlinesThisComputerCannotHoldAreRefusedNamingTheNeed)
{
    {
        // 50,000 traced blobs of some 82 points (4.1 M points), the largest
        // real drawing: the check alone.
        bv::ScopedComputerMemory desktop(16ull << 30);
        ExtrusionLoad largest;
        largest.points = 4'088'468;
        EXPECT_NO_THROW(bv::RequireMemory(ExtrusionBytes(largest), "The part"));
        // A doubled sign's crossings on top of it.
        largest.crossings = 50'000;
        EXPECT_NO_THROW(bv::RequireMemory(ExtrusionBytes(largest), "The part"));
    }
    std::vector<CPolyline> nested;
    for (int i = 0; i < 3000; ++i)
        nested.push_back(Rect(-1 - 0.01 * i, -1 - 0.01 * i, 1 + 0.01 * i, 1 + 0.01 * i));
    std::vector<std::vector<Point>> rings;
    for (const CPolyline& outline : nested)
        rings.push_back(outline.points);
    const ExtrusionLoad load = MeasureExtrusion(rings);
    EXPECT_EQ(load.points, 12000u);
    EXPECT_EQ(load.crossings + load.contacts, 0u);

    // On a computer of 64 MB the lattice's crossings are past what it holds.
    bv::ScopedComputerMemory small(64ull << 20);
    try {
        BuildExtrusionFaces(Lattice(75), 1.0f, 0.0f);
        ADD_FAILURE() << "the lattice was not refused";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The part needs about "), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find(" for its mesh; this computer has 64 MB."), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
}

// A polygon of many points is tessellated band by band so that a Cancel
// waits for one band only; the bands' caps and the walls of the outlines they
// cut still make one closed solid: a U-shaped plate (its outline crossing each
// band's edge four times) with 20,000 holes.
TEST(ExtrudePolygons, ALargePlateTessellatedInBandsIsStillOneClosedSolid)
{
    CPolyline plate;
    for (auto [x, y] : {std::pair{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}})
        plate.Add(x, y, 0);
    std::vector<CPolyline> outlines = {plate};
    // Triangles turned each its own way: where the corners of many holes
    // line up exactly the tessellator leaves slivers of no area.
    double area = 0;
    for (double x = 1; x + 2 < 300; x += 1.8)
        for (double y = 1; y + 2 < 300; y += 1.8) {
            const bool inArm = x + 2 < 100 || x > 200 || y + 2 < 100;
            if (!inArm || outlines.size() > 20000)
                continue;
            const double turn = 2.39996 * static_cast<double>(outlines.size());
            CPolyline hole;
            for (int k = 0; k < 3; ++k)
                hole.Add(x + 0.5 + 0.6 * std::cos(turn - 2.0943951 * k), y + 0.5 + 0.6 * std::sin(turn - 2.0943951 * k), 0);
            area += 0.75 * std::sqrt(3.0) * 0.36;
            outlines.push_back(hole);
        }
    ASSERT_GT(3 * outlines.size(), 50000u);
    const std::vector<CFace2> faces = BuildExtrusionFaces(outlines, 1.0f, 0.0f);
    EXPECT_NEAR(TopCapArea(faces), 70000.0 - area, 1e-1);
    ExpectClosedAndConsistent(faces);
}

// Cancel stops the work between its steps, with nothing left behind.
TEST(ExtrudePolygons, CancelStopsTheExtrusion)
{
    const auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_THROW(BuildExtrusionFaces(Lattice(10), 1.0f, 0.0f, nullptr, progress), bv::progress_exception);
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
    EXPECT_FALSE(BuildExtrusionFaces(Lattice(10), 1.0f, 0.0f).empty());
}

namespace {

// The sum of every face's area times its normal: nothing for a closed solid.
Point OpenArea(const std::vector<CFace2>& faces)
{
    Point sum(0, 0, 0);
    for (const CFace2& f : faces) {
        const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
        sum = sum + Point(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) * 0.5;
    }
    return sum;
}

// Slots 1 wide and 40 long with round ends, side by side in a plate: every
// line across them cuts them all.
std::vector<CPolyline> Slots(int count)
{
    std::vector<CPolyline> slots = {Rect(-1, -1, 2.0 * count, 41)};
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        CPolyline& slot = slots.emplace_back();
        const double x = 2.0 * i;
        for (int k = 0; k <= 24; ++k)
            slot.Add(x + 0.5 - 0.5 * std::cos(kPi * k / 24), 0.5 - 0.5 * std::sin(kPi * k / 24), 0);
        for (int k = 0; k <= 24; ++k)
            slot.Add(x + 0.5 + 0.5 * std::cos(kPi * k / 24), 39.5 + 0.5 * std::sin(kPi * k / 24), 0);
    }
    return slots;
}

}  // namespace

// The tessellator and the uncrossing cannot be interrupted once given a
// polygon, so no polygon holds much more than a band's share: not outlines
// crossing everywhere, uncrossed in one piece, nor slots that every band edge
// cuts. The caps still cover what the odd rule covers and the walls close the
// solid.
TEST(ExtrudePolygons, NoPolygonHoldsMuchMoreThanABand)
{
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
        double area;
        std::size_t most;
    } cases[] = {
        // 22,500 crossings make some 45,000 points, uncrossed in three bands or more.
        {"bars crossing", Lattice(75), 2 * 75 * 151.0 - 2 * 75 * 75, 20000},
        // 125,000 points in three bands.
        {"slots side by side", Slots(2500), (2.0 * 2500 + 1) * 42 - 2500 * (39.0 + 3.14159265358979323846 / 4),
         60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.outlines, 1.0f, 0.0f, &load);
        EXPECT_LE(load.mostAtOnce, c.most) << load.points;
        EXPECT_NEAR(TopCapArea(faces), c.area, c.area * 1e-3);
        const Point open = OpenArea(faces);
        EXPECT_LT(std::hypot(open.x, open.y, open.z), c.area * 1e-6);
    }
}

// A cancel while the caps are made piece by piece ends the work at the next
// piece, leaving the tessellator idle and empty for the next part: slots that
// every line across cuts, one long spiral ring, tall slots side by side.
TEST(ExtrudePolygons, CancelAmongThePiecesLeavesTheTessellatorIdle)
{
    for (const auto& outlines : {Slots(2500), fixtures::SpiralBand(5000).outlines, fixtures::TallSlots(1500).outlines}) {
        const auto progress = bv::progress::Create();
        const bool cancelled = RunCancelledOnceStarted(
            progress,
            [&] {
                try {
                    BuildExtrusionFaces(outlines, 1.0f, 0.0f, nullptr, progress);
                } catch (const bv::progress_exception&) {
                    return true;
                }
                return false;
            },
            0.5);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(Tessellator::Get().triangles.empty());
        EXPECT_EQ(Tessellator::Get().VertexBlockCount(), 0u);
    }
    const std::vector<CFace2> again = BuildExtrusionFaces({Rect(0, 0, 1, 1)}, 1.0f, 0.0f);
    EXPECT_EQ(again.size(), 12u);
}

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A regular polygon of `corners` about (x, y), counter-clockwise unless not.
CPolyline RegularPolygon(double x, double y, double radius, int corners, bool ccw = true)
{
    CPolyline ring;
    for (int k = 0; k < corners; ++k) {
        const double a = (ccw ? 1 : -1) * kTwoPi * k / corners;
        ring.Add(x + radius * std::cos(a), y + radius * std::sin(a), 0);
    }
    return ring;
}

double RegularPolygonArea(double radius, int corners) { return 0.5 * corners * radius * radius * std::sin(kTwoPi / corners); }

struct Drawing {
    std::vector<CPolyline> outlines;
    double area = 0;  // what the odd rule fills
};

// `count` rings of 64 corners about one centre, 1 apart: every other ring is
// a hole. The rings turn either way, or with `solid` as the walls ask (holes
// clockwise).
Drawing Target(int count, bool solid = false)
{
    Drawing d;
    for (int i = count; i >= 1; --i) {
        d.outlines.push_back(RegularPolygon(0, 0, i, 64, solid ? (count - i) % 2 == 0 : i % 3 != 0));
        d.area += ((count - i) % 2 == 0 ? 1 : -1) * RegularPolygonArea(i, 64);
    }
    return d;
}

// A vent grille: a plate with `count` slots of 100 x 0.1, 0.3 apart, whose
// left ends line up.
Drawing Grille(int count)
{
    Drawing d;
    d.outlines.push_back(Rect(0, 0, 110, 0.3 * count + 5));
    d.area = 110 * (0.3 * count + 5);
    for (int i = 0; i < count; ++i) {
        d.outlines.push_back(Rect(5, 2.5 + 0.3 * i, 105, 2.6 + 0.3 * i));
        d.area -= 100 * 0.1;
    }
    return d;
}

// A plate with a row of square holes, each with an island that has a hole
// of its own: rings beside one another as well as inside. Turning as Target.
Drawing IslandsInHoles(int count, bool solid = false)
{
    Drawing d;
    d.outlines.push_back(Rect(0, 0, 10.0 * count + 2, 12));
    d.area = (10.0 * count + 2) * 12;
    for (int i = 0; i < count; ++i) {
        const double x = 2 + 10.0 * i;
        d.outlines.push_back(Rect(x, 2, x + 8, 10, 0, !solid && i % 2 == 0));
        d.outlines.push_back(RegularPolygon(x + 4, 6, 3, 32, solid || i % 3 == 0));
        d.outlines.push_back(Rect(x + 3, 5, x + 5, 7, 0, !solid));
        d.area -= 64 - RegularPolygonArea(3, 32) + 4;
    }
    return d;
}

}  // namespace

// The tessellator's time grows with the square of what one call holds where
// its edges stack up across the sweep, so no call may hold more as a drawing
// of nested rings or stacked slots grows: rings that only nest are taken
// region by region (a ring with the rings directly inside it), stacked slots
// band by band. Each family at two sizes eight times apart; the caps still
// cover what the odd rule covers and the solid stays closed.
TEST(ExtrudePolygons, NoCallGrowsWithNestedRingsOrStackedSlots)
{
    const struct {
        const char* what;
        Drawing drawing;
        std::size_t most;
    } cases[] = {
        {"200 rings about one centre", Target(200), 2 * 64},
        {"1,600 rings about one centre", Target(1600), 2 * 64},
        {"grille of 1,000 slots", Grille(1000), 4 * 1001},
        {"grille of 8,000 slots", Grille(8000), 12000},
        {"islands in holes in a plate", IslandsInHoles(100), 4 + 4 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.drawing.outlines, 1.0f, 0.0f, &load);
        EXPECT_LE(load.mostAtOnce, c.most) << load.points;
        EXPECT_NEAR(TopCapArea(faces), c.drawing.area, c.drawing.area * 1e-5);
        const Point open = OpenArea(faces);
        EXPECT_LT(std::hypot(open.x, open.y, open.z), c.drawing.area * 1e-6);
    }
    ExpectClosedAndConsistent(BuildExtrusionFaces(IslandsInHoles(20, true).outlines, 1.0f, 0.0f));
    ExpectClosedAndConsistent(BuildExtrusionFaces(Target(40, true).outlines, 1.0f, 0.0f));
}

// A cancel while rings that nest are made region by region ends the work at
// the next poll, leaving the tessellator idle and empty.
TEST(ExtrudePolygons, CancelAmongNestedRingsLeavesTheTessellatorIdle)
{
    const Drawing target = Target(1600);
    const auto progress = bv::progress::Create();
    const bool cancelled = RunCancelledOncePolled(progress, [&] {
        try {
            BuildExtrusionFaces(target.outlines, 1.0f, 0.0f, nullptr, progress);
        } catch (const bv::progress_exception&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
    EXPECT_EQ(Tessellator::Get().VertexBlockCount(), 0u);
}

namespace {

// Calls `edge` with the ends of every edge of the outlines.
template <class Edge>
void ForEachOutlineEdge(const std::vector<CPolyline>& outlines, Edge edge)
{
    for (const CPolyline& outline : outlines)
        for (int i = 0, n = outline.Size(); i < n; ++i)
            edge(outline.At(i), outline.At((i + 1) % n));
}

// Whether the point lies inside the outlines under the odd rule.
bool OddRuleInside(const std::vector<CPolyline>& outlines, double x, double y)
{
    bool inside = false;
    ForEachOutlineEdge(outlines, [&](const Point& a, const Point& b) {
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
            inside = !inside;
    });
    return inside;
}

// How many top cap triangles hold the point.
int TopCapsHolding(const std::vector<CFace2>& faces, double x, double y)
{
    int holding = 0;
    for (const CFace2& f : faces) {
        if (f.normal.z < 0.5f)
            continue;
        const auto side = [&](int i) {
            const Pointf& a = f.v[i];
            const Pointf& b = f.v[(i + 1) % 3];
            return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        };
        const double s0 = side(0), s1 = side(1), s2 = side(2);
        holding += (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0) ? 1 : 0;
    }
    return holding;
}

double NearestEdge(const std::vector<CPolyline>& outlines, double x, double y)
{
    double nearest = HUGE_VAL;
    ForEachOutlineEdge(outlines, [&](const Point& a, const Point& b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    });
    return nearest;
}

}  // namespace

// Drawings too large for one call of the tessellator are cut into pieces;
// the caps still cover each point of the odd rule's region once and nothing
// else, and the solid stays closed: random drawings of a fixed seed, of
// polygons crossing one another and of rectangles sharing sides.
TEST(ExtrudePolygons, CapsCutIntoPiecesCoverTheOddRuleRegionOnce)
{
    std::mt19937 random(1215);
    std::uniform_real_distribution<double> place(0, 60);
    std::uniform_int_distribution<int> grid(0, 30), corners(3, 8);
    std::vector<std::pair<const char*, std::vector<CPolyline>>> drawings;
    // In a frame, so that they make one polygon.
    auto& crossing = drawings.emplace_back("polygons crossing", std::vector<CPolyline>{Rect(-1, -1, 65, 65)}).second;
    while (crossing.size() < 500) {
        CPolyline& ring = crossing.emplace_back();
        const double x = place(random), y = place(random);
        for (int c = corners(random); c > 0; --c)
            ring.Add(x + 0.05 * place(random), y + 0.05 * place(random), 0);
    }
    auto& shared = drawings.emplace_back("rectangles sharing sides", std::vector<CPolyline>{}).second;
    while (shared.size() < 800) {
        const double x = 2.0 * grid(random), y = 2.0 * grid(random);
        shared.push_back(Rect(x, y, x + 2.0 * (1 + grid(random) % 5), y + 2.0 * (1 + grid(random) % 5)));
    }
    for (const auto& [what, outlines] : drawings) {
        SCOPED_TRACE(what);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(outlines, 1.0f, 0.0f, &load);
        EXPECT_LT(load.mostAtOnce, load.points);
        int inside = 0;
        for (int s = 0; s < 150; ++s) {
            const double x = place(random) * 1.2, y = place(random) * 1.2;
            if (NearestEdge(outlines, x, y) < 0.01)
                continue;
            const bool expected = OddRuleInside(outlines, x, y);
            EXPECT_EQ(TopCapsHolding(faces, x, y), expected ? 1 : 0) << x << ", " << y;
            inside += expected ? 1 : 0;
        }
        EXPECT_GT(inside, 10);
        ExpectWatertight(faces);
    }
}

// No call of the tessellator is given more than a bounded piece, whatever
// the layout: squares sharing one corner (their sides overlapping along both
// axes), rectangles on one base line, one long ring winding as a spiral, tall
// slots side by side that every line across cuts, with their sides split.
// Each family at two sizes; the caps cover what the odd rule covers and the
// solid is closed.
TEST(ExtrudePolygons, NoCallGrowsWithSharedEdgesALongRingOrTallSlots)
{
    constexpr std::size_t kMostInOneCall = 4096;
    const struct {
        const char* what;
        fixtures::LayoutDrawing drawing;
    } cases[] = {
        {"300 squares at one corner", fixtures::CornerSquares(300)},
        {"1,200 squares at one corner", fixtures::CornerSquares(1200)},
        {"1,500 rectangles on one base line", fixtures::BaseRectangles(1500)},
        {"a spiral ring of 5,000 points", fixtures::SpiralBand(5000)},
        {"a spiral ring of 10,000 points", fixtures::SpiralBand(10000)},
        {"1,500 tall slots", fixtures::TallSlots(1500)},
        {"3,000 tall slots", fixtures::TallSlots(3000)},
        {"3,000 tall slots, their sides split", fixtures::TallSlots(3000, 0.002)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.drawing.outlines, 1.0f, 0.0f, &load);
        EXPECT_LE(load.mostAtOnce, kMostInOneCall) << load.points;
        EXPECT_NEAR(TopCapArea(faces), c.drawing.area, c.drawing.area * 1e-5);
        const Point open = OpenArea(faces);
        EXPECT_LT(std::hypot(open.x, open.y, open.z), c.drawing.area * 1e-6);
    }
    ExpectClosedAndConsistent(BuildExtrusionFaces(fixtures::CornerSquares(300).outlines, 1.0f, 0.0f));
    ExpectClosedAndConsistent(BuildExtrusionFaces(fixtures::SpiralBand(5000).outlines, 1.0f, 0.0f));
}

// Edges that share or overlap cost nothing beyond their points: drawings of
// many such are not refused on a desktop that holds them. 1,500 rectangles
// on one base line measured; 5,000 squares at one corner by the check alone,
// every pair of them touching.
TEST(ExtrudePolygons, SharedAndOverlappingEdgesAreNotRefusedWhereTheyFit)
{
    bv::ScopedComputerMemory desktop(16ull << 30);
    std::vector<std::vector<Point>> rings;
    for (const CPolyline& outline : fixtures::BaseRectangles(1500).outlines)
        rings.push_back(outline.points);
    const ExtrusionLoad base = MeasureExtrusion(rings);
    EXPECT_GT(base.contacts, 1500u);
    EXPECT_NO_THROW(bv::RequireMemory(ExtrusionBytes(base), "The part")) << base.contacts;
    ExtrusionLoad corner;
    corner.outlines = 5000;
    corner.points = 4 * 5000;
    corner.contacts = std::size_t(5000) * 4999 / 2;
    EXPECT_NO_THROW(bv::RequireMemory(ExtrusionBytes(corner), "The part"));
}

namespace {

// Whether every sampled point away from the edges is held by one top cap
// triangle inside the odd rule's region and by none outside it.
void ExpectOddRuleCaps(const std::vector<CPolyline>& outlines, const std::vector<CFace2>& faces, double reach)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> place(-reach, reach);
    int inside = 0;
    for (int s = 0; s < 200; ++s) {
        const double x = place(random), y = place(random);
        if (NearestEdge(outlines, x, y) < 0.005)
            continue;
        const bool expected = OddRuleInside(outlines, x, y);
        EXPECT_EQ(TopCapsHolding(faces, x, y), expected ? 1 : 0) << x << ", " << y;
        inside += expected ? 1 : 0;
    }
    EXPECT_GT(inside, 5);
}

std::size_t TopFaces(const std::vector<CFace2>& faces)
{
    return static_cast<std::size_t>(
        std::count_if(faces.begin(), faces.end(), [](const CFace2& f) { return f.normal.z > 0.5f; }));
}

}  // namespace

// Crossings are resolved before the tessellator is given anything, piece by
// piece: a call of it, or of the uncrossing, is given a bounded piece however
// many times a few edges cross (string art, bars crossing at one middle),
// each family at two sizes. The caps cover what the odd rule covers, once,
// the solid has no crack, and the caps hold about two triangles a point and
// a crossing: what the drawing uncut needs.
TEST(ExtrudePolygons, NoCallGrowsWithTheCrossingsOfAFewEdges)
{
    constexpr std::size_t kMostInOneCall = 4096;
    const struct {
        const char* what;
        fixtures::LayoutDrawing drawing;
    } cases[] = {
        {"string art of 201 points", fixtures::StringArt(201)},
        {"string art of 501 points", fixtures::StringArt(501)},
        {"60 bars crossing at one middle", fixtures::CrossedBars(60)},
        {"200 bars crossing at one middle", fixtures::CrossedBars(200)},
        // Crossings packed closer than the points leave a cut room to pass,
        // in pieces whose edges all run across them.
        {"250 bars 0.15 wide crossing at one middle", fixtures::CrossedBars(250, 0.15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.drawing.outlines, 1.0f, 0.0f, &load);
        EXPECT_GT(load.crossings, load.points);
        EXPECT_LE(load.mostAtOnce, kMostInOneCall) << load.points << " points, " << load.crossings << " crossings";
        EXPECT_LE(TopFaces(faces), 3 * (load.points + load.crossings));
        ExpectOddRuleCaps(c.drawing.outlines, faces, 50);
        const Point open = OpenArea(faces);
        // Float corners over a million faces: no closer than this.
        EXPECT_LT(std::hypot(open.x, open.y, open.z), 0.03);
    }
    ExpectWatertight(BuildExtrusionFaces(fixtures::StringArt(101).outlines, 1.0f, 0.0f));
    ExpectWatertight(BuildExtrusionFaces(fixtures::CrossedBars(30).outlines, 1.0f, 0.0f));
    // Crossings a few grid units apart, rounded to the grid, take one side's
    // cap off a cut here and there: a wall closes it.
    ExpectWatertight(BuildExtrusionFaces(fixtures::CrossedBars(60, 0.05).outlines, 1.0f, 0.0f));
}

// A cancel while crossings are resolved and their pieces tessellated ends the
// work at the next piece, leaving the tessellator idle and empty; a cancel
// while the crossings are counted ends it at the next poll.
TEST(ExtrudePolygons, CancelAmongCrossingsEndsAtTheNextPiece)
{
    const std::vector<CPolyline> art = fixtures::StringArt(701).outlines;
    for (const double past : {0.0, 0.1, 0.3, 0.5}) {
        SCOPED_TRACE(past);
        const auto progress = bv::progress::Create();
        const bool cancelled = RunCancelledOnceStarted(
            progress,
            [&] {
                try {
                    BuildExtrusionFaces(art, 1.0f, 0.0f, nullptr, progress);
                } catch (const bv::progress_exception&) {
                    return true;
                }
                return false;
            },
            past);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(Tessellator::Get().triangles.empty());
        EXPECT_EQ(Tessellator::Get().VertexBlockCount(), 0u);
    }
}

// A piece the tessellator cannot make (here points beyond the largest it
// takes, which it moves) is an error said, never caps or walls left open.
TEST(ExtrudePolygons, CapsTheTessellatorCannotMakeAreRefused)
{
    const std::vector<CPolyline> far = {Rect(0, 0, 4, 4), Rect(1e200, 0, 1.0000001e200, 1e190)};
    try {
        const std::vector<CFace2> faces = BuildExtrusionFaces(far, 1.0f, 0.0f);
        ADD_FAILURE() << faces.size() << " faces made";
    } catch (const bv::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("could not be made"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
    EXPECT_EQ(BuildExtrusionFaces({Rect(0, 0, 1, 1)}, 1.0f, 0.0f).size(), 12u);
}

// Crossings closer together than any cut on the grid can part are refused,
// naming where they are, before the uncrossing (which cannot be interrupted)
// is given them: bars a thousandth of a millimetre wide, all through one
// point.
TEST(ExtrudePolygons, CrossingsNoCutCanPartAreRefused)
{
    try {
        const std::vector<CFace2> faces = BuildExtrusionFaces(fixtures::CrossedBars(400, 0.001).outlines, 1.0f, 0.0f);
        ADD_FAILURE() << faces.size() << " faces made";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The drawing's outlines cross one another more than "), std::string::npos)
            << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("closer together than the part's grid of 0.001 mm"), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
}

namespace {

// A plate of `side` holes by `side` in rows and columns, square or round:
// the holes' sides line up along every row and column.
std::vector<CPolyline> PlateOfHoles(int side, bool round)
{
    std::vector<CPolyline> outlines = {Rect(0, 0, 10.0 * side + 10, 10.0 * side + 10)};
    for (int i = 0; i < side * side; ++i) {
        const double x = 10.0 + 10.0 * (i % side), y = 10.0 + 10.0 * (i / side);
        outlines.push_back(round ? RegularPolygon(x, y, 3, 32) : Rect(x - 3, y - 3, x + 3, y + 3));
    }
    return outlines;
}

std::size_t TopFacesOfNoArea(const std::vector<CFace2>& faces)
{
    std::size_t none = 0;
    for (const CFace2& f : faces) {
        const double ax = f.v[1].x - f.v[0].x, ay = f.v[1].y - f.v[0].y;
        const double bx = f.v[2].x - f.v[0].x, by = f.v[2].y - f.v[0].y;
        none += f.normal.z > 0.5f && ax * by - ay * bx == 0 ? 1 : 0;
    }
    return none;
}

}  // namespace

// The tessellator joins points in a row into triangles of no area; none is
// left in a cap: plates of holes in rows and columns, small and cut into
// pieces, and a ring of spikes whose points lie closer than a cut may pass.
TEST(ExtrudePolygons, CapsHoldNoFaceOfNoArea)
{
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
    } cases[] = {
        {"20 x 20 square holes", PlateOfHoles(20, false)},
        {"20 x 20 round holes", PlateOfHoles(20, true)},
        {"60 x 60 square holes, cut into pieces", PlateOfHoles(60, false)},
        {"a plate and a square crossing it", {Rect(0, 0, 100, 100), Rect(50, 50, 150, 150), Rect(10, 10, 20, 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CFace2> faces = BuildExtrusionFaces(c.outlines, 1.0f, 0.0f);
        EXPECT_EQ(TopFacesOfNoArea(faces), 0u) << TopFaces(faces);
        const Point open = OpenArea(faces);
        EXPECT_LT(std::hypot(open.x, open.y, open.z), 1e-2);
    }
    ExpectClosedAndConsistent(BuildExtrusionFaces(PlateOfHoles(20, false), 1.0f, 0.0f));
}

// One ring of thin spikes whose every side runs across the box, their points
// closer together than a cut may pass between: no call is given more than a
// bounded piece, and the cutting adds no more than a small multiple of the
// faces the drawing uncut needs (about one a point in each cap).
TEST(ExtrudePolygons, SpikesAcrossTheirBoxAreCutWithinTheBound)
{
    constexpr std::size_t kMostInOneCall = 4096;
    for (const int count : {3000, 12000}) {
        SCOPED_TRACE(count);
        const fixtures::LayoutDrawing spikes = fixtures::Spikes(count);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(spikes.outlines, 1.0f, 0.0f, &load);
        EXPECT_LE(load.mostAtOnce, kMostInOneCall);
        EXPECT_LE(TopFaces(faces), 2 * load.points);
        EXPECT_NEAR(TopCapArea(faces), spikes.area, spikes.area * 1e-5);
        EXPECT_EQ(TopFacesOfNoArea(faces), 0u);
    }
}

namespace {

std::vector<CPolyline> TurnedAbout(const std::vector<CPolyline>& outlines, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<CPolyline> turned;
    for (const CPolyline& outline : outlines) {
        CPolyline& t = turned.emplace_back();
        for (const Point& p : outline.points)
            t.Add(Point(p.x * c - p.y * s, p.x * s + p.y * c, p.z));
    }
    return turned;
}

}  // namespace

// Spikes leaning far across, and upright ones, turned by any angle, below and
// above the piece bound: axis cuts cross them by the thousand, yet no call of
// the tessellator costs its sweep more than the bound, and the caps keep the
// drawing's area in a closed solid. The faces are in single precision: 400 mm
// out their corners are rounded by some 3e-5 mm, which the sums of many
// thousand thin triangles show.
TEST(ExtrudePolygons, SpikesLeaningAnyWayAreSweptWithinTheBound)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    const struct {
        bool leaning;
        int count;
    } families[] = {{true, 12000}, {false, 12000}, {true, 600}, {false, 3000}, {true, 6000}};
    for (const auto& f : families) {
        const double a = angle(random);
        SCOPED_TRACE(::testing::Message() << (f.leaning ? "leaning" : "upright") << " spikes " << f.count << " turned " << a);
        const fixtures::LayoutDrawing spikes = f.leaning ? fixtures::LeaningSpikes(f.count) : fixtures::Spikes(f.count);
        ExtrusionLoad load;
        const std::vector<CFace2> faces = BuildExtrusionFaces(TurnedAbout(spikes.outlines, a), 1.0f, 0.0f, &load);
        EXPECT_LE(load.mostSweepCost, bv::extrusion_detail::kMostSweepCost);
        EXPECT_NEAR(TopCapArea(faces), spikes.area, spikes.area * 3e-5);
        const Point open = OpenArea(faces);
        EXPECT_LT(std::hypot(open.x, open.y, open.z), 0.1);
    }
}

// Thin rays all about one middle, every way alike, each narrower than a cut
// may pass across from the hub to the tips (12,000 on a hub of 0.5, 0.01 apart
// at their tips): no cut divides them beyond the lines through the hub, and
// whichever way the sweep runs its line meets thousands of them. The caps are
// refused, saying where, before the tessellator is given them, and the
// tessellator is left idle.
TEST(ExtrudePolygons, RaysNoFrameSweepsCheaplyAreRefused)
{
    constexpr int kRays = 12000;
    std::vector<std::pair<double, double>> ring;
    for (int i = 0; i < kRays; ++i) {
        const double a = 2 * M_PI * i / kRays, b = a + M_PI / kRays;
        ring.emplace_back(0.5 * std::cos(a), 0.5 * std::sin(a));
        ring.emplace_back(20.5 * std::cos(b), 20.5 * std::sin(b));
    }
    try {
        BuildExtrusionFaces({fixtures::ClosedOutline(ring)}, 1.0f, 0.0f);
        ADD_FAILURE() << "the rays were made into a part";
    } catch (const bv::Exception& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("no cut divides them"), std::string::npos) << message;
        EXPECT_NE(message.find("Cancel"), std::string::npos) << message;
    }
    EXPECT_TRUE(Tessellator::Get().triangles.empty());
    EXPECT_EQ(Tessellator::Get().VertexBlockCount(), 0u);
}
