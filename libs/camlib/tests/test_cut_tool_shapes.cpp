#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "camlib/CutToolShapes.h"
#include "camlib/cl_cutter.h"

namespace {

using SweepRule = std::function<bool(const Point&, const Point&, Point&)>;
using StandingRule = std::function<bool(const Point&, Point&)>;

// Cuts one cell of the given height and says what became of it.
struct CellCut {
    bool changed;
    double z;
};

CellCut CutCell(const cut_tool_pixel& shape, double x, double y, double z)
{
    Point cell(x, y, z);
    const bool changed = shape.Cut(cell);
    return {changed, cell.z};
}

} // namespace

TEST(CutToolShapes, MovesLowerCellsToTheCutterSurface)
{
    const double ballDip = 1.0 - std::sqrt(0.75);  // a ball of radius 1 half a unit off its axis
    struct Case {
        const char* name;
        std::unique_ptr<cut_tool_pixel> shape;
        Point cell;
        bool changed;
        double z;
    } cases[] = {
        {"flat climbing: the disc e behind the foot", std::make_unique<endmill_segment>(Point(0, 0, 0), Point(10, 0, 5), 2.0),
         {4, 1, 3}, true, 1.1339746},
        {"flat, given high end first", std::make_unique<endmill_segment>(Point(10, 0, 5), Point(0, 0, 0), 2.0),
         {4, 1, 3}, true, 1.1339746},
        {"ball along x, beside the middle", std::make_unique<ballmill_segment>(Point(0, 0, 0), Point(10, 0, 0), 1.0),
         {5, 0.5, 3}, true, ballDip},
        {"ball along x, beyond B: the end ball", std::make_unique<ballmill_segment>(Point(0, 0, 0), Point(10, 0, 0), 1.0),
         {10.5, 0, 3}, true, ballDip},
        {"flat horizontal: down to the move", std::make_unique<endmill_segment>(Point(0, 0, -1), Point(10, 0, -1), 2.0),
         {7, -2, 0}, true, -1},
        {"flat horizontal: beyond the radius", std::make_unique<endmill_segment>(Point(0, 0, -1), Point(10, 0, -1), 2.0),
         {7, -2.01, 0}, false, 0},
        {"bull horizontal: flat bottom", std::make_unique<bullmill_segment>(Point(0, 0, 0), Point(10, 0, 0), 2.0, 0.5),
         {5, 1.5, 3}, true, 0},
        {"bull horizontal: on the corner", std::make_unique<bullmill_segment>(Point(0, 0, 0), Point(10, 0, 0), 2.0, 0.5),
         {5, 1.75, 3}, true, 0.5 - std::sqrt(0.25 - 0.0625)},
        {"flat vertical: the lower end only", std::make_unique<endmill_segment>(Point(1, 1, 5), Point(1, 1, -2), 1.0),
         {1.5, 1, 3}, true, -2},
        {"ball vertical: the lower end only", std::make_unique<ballmill_segment>(Point(1, 1, -2), Point(1, 1, 5), 1.0),
         {1.5, 1, 3}, true, -2 + ballDip},
        {"bull vertical: the lower end only", std::make_unique<bullmill_segment>(Point(1, 1, 5), Point(1, 1, -2), 2.0, 0.5),
         {1, 2.75, 3}, true, -2 + 0.5 - std::sqrt(0.25 - 0.0625)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellCut r = CutCell(*c.shape, c.cell.x, c.cell.y, c.cell.z);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_NEAR(r.z, c.z, 1e-6);
    }
}

TEST(CutToolShapes, AMoveWhollyAboveTheCellLeavesIt)
{
    const Point from(0, 0, 5), to(10, 0, 6);
    const std::unique_ptr<cut_tool_pixel> shapes[] = {
        std::make_unique<endmill_segment>(from, to, 3.0),
        std::make_unique<ballmill_segment>(from, to, 3.0),
        std::make_unique<bullmill_segment>(from, to, 3.0, 1.0),
        std::make_unique<taper_segment>(from, to, 3.0, 6.0, 0.0, 10.0),
        std::make_unique<endmill>(from, 3.0),
        std::make_unique<ballmill>(from, 3.0),
    };
    for (const auto& shape : shapes) {
        for (const double x : {0.0, 5.0, 10.0}) {
            const CellCut r = CutCell(*shape, x, 0, 4.9);
            EXPECT_FALSE(r.changed);
            EXPECT_EQ(r.z, 4.9);
        }
    }
}

// Every swept shape against its standing cutter placed at many points along
// the move: the sweep may not cut deeper than any placement, nor leave a cell
// higher than the placements do, beyond what the sampling step allows.
TEST(CutToolShapes, SweepsAgreeWithTheCutterPlacedAlongTheMove)
{
    struct Kind {
        const char* name;
        SweepRule sweep;
        StandingRule standing;
        // Contacts this far out are the rim of the shank, which the sweep leaves
        // to the placements at the move's ends.
        double rim = 1e9;
    } kinds[] = {
        {"flat", [](const Point& a, const Point& b, Point& c) { return endmill_segment(a, b, 1.5).Cut(c); },
         [](const Point& t, Point& c) { return CutFlatDisc(t, 1.5, c); }},
        {"ball", [](const Point& a, const Point& b, Point& c) { return ballmill_segment(a, b, 1.5).Cut(c); },
         [](const Point& t, Point& c) { return CutBall(t, 1.5, c); }},
        {"bull", [](const Point& a, const Point& b, Point& c) { return bullmill_segment(a, b, 1.5, 0.5).Cut(c); },
         [](const Point& t, Point& c) { return CutBullNose(t, 1.5, 0.5, c); }},
        // The flank leaves what lies within the start radius to the cutting end.
        {"tapered flat",
         [](const Point& a, const Point& b, Point& c) {
             const bool end = endmill_segment(a, b, 1.0).Cut(c);
             return taper_segment(a, b, 1.0, 3.0, 0.0, 4.0).Cut(c) || end;
         },
         [](const Point& t, Point& c) {
             const bool end = CutFlatDisc(t, 1.0, c);
             return CutCone(t, 1.0, 3.0, 4.0, c) || end;
         },
         2.9},
    };
    std::mt19937 rng(28);
    std::uniform_real_distribution<double> coord(-4.0, 4.0), height(-2.0, 2.0);
    constexpr int kSamples = 8000;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        for (int m = 0; m < 40; ++m) {
            const Point a(coord(rng), coord(rng), height(rng));
            const Point b(coord(rng), coord(rng), m % 4 == 0 ? a.z : height(rng));
            const double step = a.Distance(b) / kSamples;
            for (int n = 0; n < 50; ++n) {
                const double x = coord(rng) * 1.5, y = coord(rng) * 1.5;
                const double top = 3.0;
                double placed = top;
                double contactDistance = 0.0;
                for (int s = 0; s <= kSamples; ++s) {
                    const Point tip = a + (b - a) * (static_cast<double>(s) / kSamples);
                    Point c(x, y, placed);
                    if (k.standing(tip, c) && c.z < placed) {
                        placed = c.z;
                        contactDistance = tip.DistanceXY(c);
                    }
                }
                Point swept(x, y, top);
                k.sweep(a, b, swept);
                // Near the rim of the swept area a sample may just miss the cell.
                const double slack = 0.02 + 4.0 * step;
                EXPECT_GE(swept.z, placed - 0.01) << "overcut, move " << m << " cell " << x << " " << y;
                if (placed < top - 0.05 && contactDistance < k.rim) {
                    EXPECT_LE(swept.z, placed + slack) << "undercut, move " << m << " cell " << x << " " << y;
                }
            }
        }
    }
}

TEST(CutToolShapes, TaperedFlankOnSteepAndBeyondTheMove)
{
    // Flat R 1, 45 degrees, shank 3: the flank rises one unit per unit outwards.
    CutToolProfile p = CutToolProfile::Flat(1.0, 10.0);
    p.SetTaper(45.0, 3.0);
    ASSERT_NEAR(p.taperHeight, 2.0, 1e-12);

    // Climbing at slope 3, steeper than the flank: only the cones at the ends cut.
    {
        const Point a(0, 0, 0), b(1, 0, 3);
        const taper_segment flank(a, b, p.taperStartRadius, p.shankRadius, p.taperStartHeight, p.taperHeight);
        for (const Point cellXY : {Point(0.5, 2.0, 0), Point(1.5, -1.2, 0), Point(-0.5, 1.5, 0)}) {
            Point byFlank(cellXY.x, cellXY.y, 10), byCones(cellXY.x, cellXY.y, 10);
            const bool flankCut = flank.Cut(byFlank);
            const bool coneA = CutCone(a, 1, 3, 2, byCones);
            const bool coneB = CutCone(b, 1, 3, 2, byCones);
            EXPECT_EQ(flankCut, coneA || coneB);
            EXPECT_DOUBLE_EQ(byFlank.z, byCones.z);
        }
    }
    // A cell 2 beyond the high end, outside the cutting radius but within the
    // shank: the cone at B lowers it to B.z + 1.
    {
        const taper_segment flank(Point(0, 0, 0), Point(10, 0, 2), p.taperStartRadius, p.shankRadius,
                                  p.taperStartHeight, p.taperHeight);
        const CellCut r = CutCell(flank, 12, 0, 10);
        EXPECT_TRUE(r.changed);
        EXPECT_NEAR(r.z, 3.0, 1e-12);
    }
}

TEST(CutToolProfile, TaperGeometryMatchesTheCutterOfTheToolpaths)
{
    CutToolProfile ball = CutToolProfile::Ball(3.0, 20.0);
    ball.SetTaper(10.0, 6.0);
    EXPECT_NEAR(ball.taperStartHeight, 2.4791, 1e-4);
    EXPECT_NEAR(ball.taperStartRadius, 2.9544, 1e-4);
    EXPECT_NEAR(ball.taperHeight, 17.2723, 1e-4);

    struct Case {
        CutToolProfile profile;
        double angle, shank;
    } cases[] = {
        {CutToolProfile::Ball(3.0, 20.0), 10.0, 6.0},
        {CutToolProfile::Bull(3.0, 1.0, 20.0), 10.0, 5.0},
        {CutToolProfile::Bull(2.0, 0.25, 20.0), 30.0, 4.0},
        {CutToolProfile::Flat(1.5, 20.0), 5.0, 3.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.profile.kind);
        CutToolProfile& p = c.profile;
        p.SetTaper(c.angle, c.shank);
        const double cr = p.cornerRadius, r = p.radius;
        EXPECT_NEAR(bv::TaperRadiusAtHeight(cr, r, c.angle, p.taperStartHeight), p.taperStartRadius, 1e-9);
        EXPECT_NEAR(bv::TaperRadiusAtHeight(cr, r, c.angle, p.taperStartHeight + p.taperHeight), c.shank, 1e-9);
        EXPECT_NEAR(bv::TaperHeightAtRadius(cr, r, c.angle, c.shank), p.taperStartHeight + p.taperHeight, 1e-9);
    }

    CutToolProfile steep = CutToolProfile::Flat(1.0, 5.0);
    steep.SetTaper(95.0, 3.0);
    EXPECT_EQ(steep.taperAngle, 89.0);
    EXPECT_TRUE(steep.HasTaper());
    CutToolProfile none = CutToolProfile::Flat(1.0, 5.0);
    none.SetTaper(0.0, 3.0);
    EXPECT_FALSE(none.HasTaper());
    EXPECT_EQ(none.taperHeight, 0.0);
}

TEST(CutToolShapes, TorusSolverStopsWithinItsPasses)
{
    double w, h;
    // Level: the search would only creep towards the flat part's edge, which
    // is the answer straight away; beyond the flat part, the corner's height.
    SolveTorusContact(0.0, 1.0, 0.5, 0.5, 0.005, w, h);
    EXPECT_DOUBLE_EQ(w, std::sqrt(0.75));
    EXPECT_NEAR(h, 0.0, 1e-12);
    SolveTorusContact(0.0, 1.0, 0.5, 1.25, 0.005, w, h);
    EXPECT_EQ(w, 0.0);
    EXPECT_NEAR(h, 0.5 - std::sqrt(0.25 - 0.0625), 1e-12);
    // A slope nearly level still stops within the passes.
    EXPECT_EQ(SolveTorusContact(1e-9, 1.0, 0.5, 0.5, 0.005, w, h), 25);
    for (const double slope : {0.05, 0.3, 1.0, 4.0}) {
        const int passes = SolveTorusContact(slope, 1.0, 0.5, 0.7, 0.005, w, h);
        EXPECT_LE(passes, 25);
        EXPECT_GE(h, 0.0);
        EXPECT_LE(h, 0.5);
    }
}
