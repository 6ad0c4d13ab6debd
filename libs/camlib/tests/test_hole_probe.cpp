// Hole measuring by dropped test cutters, and the caps that close holes, on a
// plate made in code.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "HolePlateMesh.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/progress.h"
#include "camlib/HoleCaps.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/HoleProbe.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_geometry.h"

namespace {

// The heights the plate is built between. The expected results are written from them too, such as
// kTop - 4 for the blind hole's floor, so both move together.
constexpr double kTop = 10, kBottom = 0;

// The candidates in the tests repeat these centres and diameters by hand, so a feature moved here
// has to be moved there as well. The blind hole's last number is its depth: 4 below a top of 10
// puts the floor at z = 6.
PlateLayout Plate()
{
    PlateLayout layout;
    layout.top = kTop;
    layout.bottom = kBottom;
    layout.features = {{PlateFeature::Blind, 15, 15, 10, 4},
                     {PlateFeature::Through, 40, 15, 8, 0},
                     {PlateFeature::Boss, 65, 15, 12, 5},
                     {PlateFeature::Boss, 85, 15, 6, 3},
                     {PlateFeature::Through, 25, 40, 30, 0}};
    return layout;
}

// The geometry the commands build: a grid sized for a 3.175 mm tool.
std::shared_ptr<bv::cl_geometry> ClGeometry(const std::vector<CFace2>& faces)
{
    // The box has to hold every vertex before the geometry is created, since Create takes it,
    // along with the triangle count, ahead of the first triangle.
    BoundingBox box;
    for (const CFace2& f : faces)
        for (const Pointf& v : f.v)
            box.Extend(Point(v));
    auto cl = bv::cl_geometry::Create(box, static_cast<int>(faces.size()), 0.0508, 3.175, true);
    for (const CFace2& f : faces)
        cl->AddTriangle(Point(f.v[0]), Point(f.v[1]), Point(f.v[2]), 0);
    // Build comes after the last triangle and before any probing.
    cl->Build(bv::progress::Create());
    return cl;
}

// Only the centre and diameter are set. Type, zmin and zmax keep their defaults, which
// MeasureHoles replaces and a cancelled run must leave alone.
hole Candidate(double x, double y, double d)
{
    hole h;
    h.p = Point2d(x, y);
    h.diameter = d;
    return h;
}

// Building the geometry is done once for the whole suite and shared, so a test must not change the
// faces or the geometry. Each test makes its own list of holes.
class HoleProbePlate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        faces = new std::vector<CFace2>(HolePlateMesh(Plate()));
        // The faces come first because the geometry is built from them.
        cl = new std::shared_ptr<bv::cl_geometry>(ClGeometry(*faces));
    }
    static void TearDownTestSuite()
    {
        delete cl;
        delete faces;
    }
    static inline std::vector<CFace2>* faces = nullptr;
    static inline std::shared_ptr<bv::cl_geometry>* cl = nullptr;
};

TEST_F(HoleProbePlate, NarrowCutterSinksIntoABlindHoleWhileTheWideOneRestsOnTheRim)
{
    // The two drops differ by the hole's depth: zIn is 6, on the floor, and zOut is 10, on the
    // rim.
    const HoleProbeResult rest = ProbeHole(**cl, Candidate(15, 15, 10), kBottom, HoleProbeSizes());
    EXPECT_NEAR(rest.zIn, kTop - 4, 1e-4);
    EXPECT_NEAR(rest.zOut, kTop, 1e-4);
}

TEST_F(HoleProbePlate, ClassifiesBlindThroughAndWideHolesAndDropsBosses)
{
    // Two bosses in a row: the second must not be skipped after the first is erased.
    std::vector<hole> holes{Candidate(65, 15, 12), Candidate(85, 15, 6), Candidate(15, 15, 10),
                            Candidate(40, 15, 8), Candidate(25, 40, 30)};
    // The bosses are erased in place and the remaining holes keep their order, which is what lets
    // the expected values below be matched by index.
    MeasureHoles(**cl, kBottom, holes, HoleProbeSizes());
    ASSERT_EQ(holes.size(), 3u);
    // Each entry is x, type, zmin and zmax. A through hole has no floor, so its zmin is the bottom
    // passed in, here 0.
    const std::tuple<double, int, double, double> expected[] = {
        {15, kHoleBlind, kTop - 4, kTop}, {40, kHoleThrough, kBottom, kTop}, {25, kHoleThrough, kBottom, kTop}};
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const auto [x, type, bottom, top] = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(holes[i].p.x, x);
        EXPECT_EQ(holes[i].type, type);
        EXPECT_NEAR(holes[i].zmin, bottom, 1e-4);
        EXPECT_NEAR(holes[i].zmax, top, 1e-4);
    }
}

// The plate's surface, pressing the progress's Cancel at the drop of index
// `cancelAt` (two drops a candidate).
class CancellingTarget : public cam::DropCutterTarget {
public:
    CancellingTarget(const cam::DropCutterTarget& plate, bv::progress& progress, int cancelAt)
        : plate(plate), progress(progress), cancelAt(cancelAt)
    {
    }
    // Cancel is pressed before the drop is passed on, so the drop that cancels still returns a
    // true result from the plate.
    bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const override
    {
        // The count is compared before it is raised, so cancelAt is zero-based: 0 cancels at the
        // very first drop.
        if (drops++ == cancelAt)
            progress.Cancel();
        return plate.DropCutter(point, cutter, flag);
    }
    // Both references are borrowed; the plate and the progress have to outlive this target.
    const cam::DropCutterTarget& plate;
    bv::progress& progress;
    int cancelAt;
    // Mutable because DropCutter is const in the interface, yet has to count its calls.
    mutable int drops = 0;
};

TEST_F(HoleProbePlate, CancelStopsAtTheNextCandidateAndLeavesTheListAsItWas)
{
    const std::vector<hole> candidates{Candidate(65, 15, 12), Candidate(85, 15, 6), Candidate(15, 15, 10),
                                       Candidate(40, 15, 8), Candidate(25, 40, 30)};
    // Pressed while the first candidate is probed, and past half (the third).
    for (const int cancelAt : {0, 5}) {
        SCOPED_TRACE(cancelAt);
        const auto progress = bv::progress::Create();
        CancellingTarget target(**cl, *progress, cancelAt);
        std::vector<hole> holes = candidates;
        // Index 0 is the first candidate's first drop, so 2 drops are expected in all. Index 5 is
        // the third candidate's second drop, so 6 are expected.
        EXPECT_FALSE(MeasureHoles(target, kBottom, holes, HoleProbeSizes(), progress.get()));
        // The candidate being probed is finished, and none after it.
        EXPECT_EQ(target.drops, (cancelAt / 2 + 1) * 2);
        // By index 5 both bosses have been probed, yet all five candidates must still be there: a
        // cancelled call may not leave the list partly erased or partly measured.
        ASSERT_EQ(holes.size(), candidates.size());
        for (std::size_t i = 0; i < holes.size(); ++i) {
            EXPECT_EQ(holes[i].p.x, candidates[i].p.x);
            EXPECT_EQ(holes[i].type, candidates[i].type);
            EXPECT_EQ(holes[i].zmin, candidates[i].zmin);
        }
    }
    // Uncancelled, the progress is stepped to its end.
    const auto progress = bv::progress::Create();
    std::vector<hole> holes = candidates;
    EXPECT_TRUE(MeasureHoles(**cl, kBottom, holes, HoleProbeSizes(), progress.get()));
    EXPECT_EQ(holes.size(), 3u);
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
}

TEST_F(HoleProbePlate, DrillSizedCuttersGiveTheSameAnswer)
{
    std::vector<hole> holes{Candidate(65, 15, 12), Candidate(15, 15, 10), Candidate(40, 15, 8)};
    MeasureHoles(**cl, kBottom, holes, HoleProbeSizes{0.9, 1.1, 254});
    // The boss is first in the list, so its removal moves the blind hole to index 0 and the
    // through hole to index 1.
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].type, kHoleBlind);
    EXPECT_EQ(holes[1].type, kHoleThrough);
}

TEST_F(HoleProbePlate, FoundLoopsBecomeHolesAndCapsCoverEveryRim)
{
    auto object = WeldTriangles(kPolygonPart, *faces);
    std::vector<hole> holes;
    FindHoles(object, holes, 0.127);
    // Three holes and two bosses, each a loop at both of its heights.
    ASSERT_EQ(holes.size(), 5u);
    MeasureHoles(**cl, kBottom, holes, HoleProbeSizes());
    ASSERT_EQ(holes.size(), 3u);
    std::size_t loops = 0;
    for (const hole& h : holes)
        loops += h.profiles.size();
    // Three holes with two loops each: the loops found at both heights stay with their hole
    // through merging and measuring.
    EXPECT_EQ(loops, 6u);

    // With one hole disabled, its points stay out of the rim set below, so a cap wrongly made for
    // it would fail the vertex check.
    holes[0].enabled = false;
    const std::vector<CFace2> caps = MakeHoleCaps(holes);
    ASSERT_FALSE(caps.empty());

    // Every cap vertex is a rim vertex of an enabled hole, and each loop's
    // caps cover its area.
    std::set<std::tuple<float, float, float>> rim;
    double loopLength = 0;
    for (const hole& h : holes)
        if (h.enabled)
            for (const CPolylinef& loop : h.profiles) {
                // The set compares floats exactly, so caps have to reuse the loop's own points; a
                // recomputed corner would not be found.
                for (const Pointf& p : loop.points)
                    rim.emplace(p.x, p.y, p.z);
                // Writing i + 1 < size keeps an empty loop from wrapping the unsigned size. No
                // edge is added from last point to first, so the sum relies on loops repeating
                // their first point at the end.
                for (std::size_t i = 0; i + 1 < loop.points.size(); ++i) {
                    const Pointf& a = loop.points[i];
                    const Pointf& b = loop.points[i + 1];
                    loopLength += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                }
            }
    double capArea = 0;
    for (const CFace2& f : caps) {
        for (const Pointf& v : f.v)
            EXPECT_TRUE(rim.count({v.x, v.y, v.z}));
        const Point a(f.v[0]), b(f.v[1]), c(f.v[2]);
        // Half the length of the cross product is the triangle's area whichever way it winds.
        capArea += 0.5 * (b - a).Cross(c - a).Length();
        // Caps may face up or down, so only the size of the normal's z is checked.
        EXPECT_NEAR(std::fabs(f.normal.z), 1.0, 1e-6);
    }
    double loopArea = 0;
    for (const hole& h : holes)
        if (h.enabled)
            for (const CPolylinef& loop : h.profiles) {
                // The shoelace sum is kept per loop and made positive before adding, otherwise
                // loops running in opposite directions would cancel.
                double a = 0;
                for (std::size_t i = 0; i + 1 < loop.points.size(); ++i)
                    a += double(loop.points[i].x) * loop.points[i + 1].y - double(loop.points[i + 1].x) * loop.points[i].y;
                loopArea += std::fabs(a) / 2;
            }
    // The allowance grows with the length of the rims, since small shifts of rim points change the
    // area in proportion to it. With 200 of length it is 0.02 + 0.001 = 0.021.
    EXPECT_NEAR(capArea, loopArea, 1e-4 * loopLength + 1e-3);
}

TEST(HoleCaps, DisabledHolesGetNoCap)
{
    hole h = Candidate(0, 0, 2);
    // Five points, the last repeating the first, make four corners, and those are closed by two
    // triangles.
    CPolylinef square(Pointf(0, 0, 1), Pointf(1, 0, 1), Pointf(1, 1, 1), Pointf(0, 1, 1), Pointf(0, 0, 1));
    h.profiles.push_back(square);
    EXPECT_EQ(MakeHoleCaps({h}).size(), 2u);
    h.enabled = false;
    EXPECT_TRUE(MakeHoleCaps({h}).empty());
}

}  // namespace
