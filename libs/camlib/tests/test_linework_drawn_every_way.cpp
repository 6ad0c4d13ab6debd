// One figure, one part, however its outline is drawn: closed, exploded into
// lines, reversed, split at any points, drawn again in other pieces,
// shuffled, turned, far from the origin. The part is the odd-rule region of
// the figures as drawn closed, answered by GEOS.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "dxf_text.h"
#include "geos_linework.h"

namespace {

constexpr double kTolerance = 0.0254;

struct Read {
    std::vector<CPolyline> closed, open;
    DrawingRepeats told;
};

Read ReadPieces(const std::vector<CPolyline>& pieces)
{
    std::vector<DxfLayer> layers(1);
    layers[0].polylines = pieces;
    Read r;
    r.told = CollectDrawingOutlines(layers, kTolerance, OutlineCopyDistance(true, 1.0), r.closed, r.open);
    return r;
}

Read ReadDxf(const DxfPairs& entities)
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(entities));
    Read r;
    r.told = CollectDrawingOutlines(reader.GetLayers(), kTolerance, OutlineCopyDistance(true, 1.0), r.closed, r.open);
    return r;
}

DxfPairs Arc(double cx, double cy, double r, double from, double to)
{
    return {{0, "ARC"},         {8, "0"},           {10, DxfNumber(cx)},   {20, DxfNumber(cy)},
            {30, "0"},          {40, DxfNumber(r)}, {50, DxfNumber(from)}, {51, DxfNumber(to)}};
}

DxfPairs LwPolyline(const std::vector<std::pair<double, double>>& points, bool closed)
{
    DxfPairs p{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(points.size())}, {70, closed ? "1" : "0"}};
    for (const auto& [x, y] : points)
        p = p + DxfPairs{{10, DxfNumber(x)}, {20, DxfNumber(y)}};
    return p;
}

DxfPairs Lines(const std::vector<std::pair<double, double>>& ring)
{
    DxfPairs p;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [x0, y0] = ring[i];
        const auto& [x1, y1] = ring[(i + 1) % ring.size()];
        p = p + DxfLine(x0, y0, x1, y1);
    }
    return p;
}

CPolyline Polyline(const std::vector<Point>& points)
{
    CPolyline p;
    for (const Point& q : points)
        p.Add(q);
    return p;
}

// The drawings the reading lost, each as its author drew it: the area of the
// part, the outlines that bound it, and the pieces left out as open.
TEST(LineworkDrawnEveryWay, EachDrawingReadsAsDrawn)
{
    const double pi = std::acos(-1.0);
    const std::vector<std::pair<double, double>> square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const std::vector<std::pair<double, double>> notch{{15, 0}, {25, 0}, {25, 10}, {15, 10}};
    const std::vector<std::pair<double, double>> big{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<std::pair<double, double>> hanging{{40, 100}, {60, 100}, {60, 50}, {40, 50}};
    const std::vector<std::pair<double, double>> leaning{{20, 40}, {60, 40}, {20, 80}};
    // A bump whose end lies 1.03 tolerances from the square's corner and 0.4
    // tolerances below its side: the end meets the corner.
    const double endX = 10 - std::sqrt(1.03 * 1.03 - 0.4 * 0.4) * kTolerance, endY = -0.4 * kTolerance;
    const struct {
        const char* what;
        DxfPairs drawing;
        double area;
        std::size_t open;
    } cases[] = {
        {"a half disc whose arc is drawn again in two arcs, radius 50",
            Arc(0, 0, 50, 0, 180) + Arc(0, 0, 50, 0, 90) + Arc(0, 0, 50, 90, 180) + DxfLine(-50, 0, 50, 0), pi * 1250,
            0},
        {"a half disc whose arc is drawn again in two arcs, radius 100",
            Arc(0, 0, 100, 0, 180) + Arc(0, 0, 100, 0, 90) + Arc(0, 0, 100, 90, 180) + DxfLine(-100, 0, 100, 0),
            pi * 5000, 0},
        {"a half disc whose arc is drawn again in three arcs, radius 400",
            Arc(0, 0, 400, 0, 180) + Arc(0, 0, 400, 0, 50) + Arc(0, 0, 400, 50, 130) + Arc(0, 0, 400, 130, 180)
                + DxfLine(-400, 0, 400, 0),
            pi * 80000, 0},
        {"a notch along the bottom, both closed", LwPolyline(square, true) + LwPolyline(notch, true), 1500, 0},
        {"a notch along the bottom, as eight lines", Lines(square) + Lines(notch), 1500, 0},
        {"a notch along the bottom, square closed and notch of lines", LwPolyline(square, true) + Lines(notch), 1500,
            0},
        {"a rectangle hanging from the top side, both closed", LwPolyline(big, true) + LwPolyline(hanging, true), 9000,
            0},
        {"a rectangle hanging from the top side, as lines", Lines(big) + Lines(hanging), 9000, 0},
        {"an open outline closed by a line after it",
            LwPolyline({{0, 0}, {0, 50}, {50, 50}}, false) + DxfLine(50, 50, 0, 0), 1250, 0},
        {"an open outline closed by a line before it",
            DxfLine(50, 50, 0, 0) + LwPolyline({{0, 0}, {0, 50}, {50, 50}}, false), 1250, 0},
        // A figure drawn twice over, standing on another's side: the
        // stretch they share is drawn three times, the rest of the figure
        // twice. Kept once, the figure stands beside the other.
        {"a triangle over a square's corner, its lines drawn twice",
            Lines(square) + Lines(leaning) + Lines(leaning), 1600 + 800, 0},
        {"a half disc on a square's top, drawn twice in pieces cut elsewhere",
            Lines(square) + Arc(30, 40, 20, 0, 180) + DxfLine(10, 40, 50, 40) + Arc(30, 40, 20, 0, 70)
                + Arc(30, 40, 20, 70, 180) + DxfLine(10, 40, 30, 40) + DxfLine(30, 40, 50, 40),
            1600 + pi * 200, 0},
        // Rows and columns ending on a box drawn closed divide it, as they
        // do the same box drawn as lines: the cell they close is no hole.
        {"a box drawn closed with rows and columns",
            LwPolyline(square, true) + DxfLine(0, 10, 40, 10) + DxfLine(0, 20, 40, 20) + DxfLine(10, 10, 10, 20)
                + DxfLine(30, 10, 30, 20),
            1600, 0},
        {"a box drawn as lines with rows and columns",
            Lines(square) + DxfLine(0, 10, 40, 10) + DxfLine(0, 20, 40, 20) + DxfLine(10, 10, 10, 20)
                + DxfLine(30, 10, 30, 20),
            1600, 0},
        // A figure's own side lying over a stretch two figures share is no
        // stretch drawn again, though it lies wholly over others: two
        // rectangles sharing a corner and the sides from it, the upper half
        // of the shared side and one rectangle's bottom drawn again.
        {"two rectangles sharing a corner, a shared side drawn again in part",
            Lines({{0, 0}, {40, 0}, {40, 50}, {0, 50}}) + DxfLine(0, 10, 50, 10) + DxfLine(50, 10, 50, 50)
                + DxfLine(50, 50, 0, 50) + DxfLine(0, 50, 0, 10) + DxfLine(0, 30, 0, 50) + DxfLine(0, 10, 50, 10),
            800, 0},
        // A right triangle on a rectangle's corner, sharing a stretch of each
        // side there; three sides of the rectangle drawn again as one piece.
        {"a triangle on a rectangle's corner, three sides drawn again",
            DxfLine(0, 0, 50, 0) + DxfLine(50, 0, 0, 30) + DxfLine(0, 30, 0, 0) + Lines({{0, 0}, {30, 0}, {30, 50}, {0, 50}})
                + LwPolyline({{0, 0}, {0, 50}, {30, 50}, {30, 0}}, false),
            990, 0},
        // A pin drawn as three lines standing on a body's side, within a pad
        // drawn closed that overlaps the body (a part's footprint): the pin
        // closes on the body as a figure of its own, and lies inside the
        // pad, so it is a hole in it, as any outline inside another is.
        {"a pin standing on a body's side within a pad drawn closed",
            Lines({{0, 0}, {100, 0}, {100, 50}, {0, 50}}) + DxfLine(40, 50, 40, 70) + DxfLine(40, 70, 60, 70)
                + DxfLine(60, 70, 60, 50) + LwPolyline({{38, 48}, {62, 48}, {62, 100}, {38, 100}}, true),
            5400 + 24 * 52 - 2 * (24 * 2 + 400), 0},
        // A rectangle standing inside another's lower end, its sides over
        // the other's and its top drawn twice, cut elsewhere: the other's
        // side goes on straight where they part, so the sides they share
        // cancel, not the shorter top, which would read as a divider.
        {"a rectangle in another's end, its top drawn twice",
            LwPolyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true) + Lines({{0, 0}, {40, 0}, {40, 20}, {0, 20}})
                + DxfLine(0, 20, 15, 20) + DxfLine(15, 20, 40, 20),
            400, 0},
        {"a rectangle in another's end, all as lines, its top drawn twice",
            Lines({{0, 0}, {40, 0}, {40, 30}, {0, 30}}) + Lines({{0, 0}, {40, 0}, {40, 20}, {0, 20}})
                + DxfLine(40, 20, 25, 20) + DxfLine(25, 20, 0, 20),
            400, 0},
        // A rectangle drawn again standing on another's top, its bottom
        // drawn again only in part, away from one corner: the stretch they
        // share is drawn more often than the rectangle's other sides, and
        // cancels though the lower rectangle's side goes on straight from
        // one of them at that corner.
        {"a rectangle drawn again on another's top, its bottom again in part",
            Lines({{0, 0}, {10, 0}, {10, 50}, {0, 50}}) + Lines({{0, 50}, {10, 50}, {10, 90}, {0, 90}})
                + LwPolyline({{10, 50}, {10, 90}, {0, 90}, {0, 50}, {4, 50}}, false),
            900, 0},
        // A slot whose round ends lie a little more than the tolerance
        // across: each end's arc lies within the tolerance of both its ends,
        // which still meet only the sides they are drawn to.
        {"a slot 1.2 tolerances wide, as two lines and two arcs",
            DxfLine(0, -0.6 * kTolerance, 200, -0.6 * kTolerance) + Arc(200, 0, 0.6 * kTolerance, 270, 90)
                + DxfLine(200, 0.6 * kTolerance, 0, 0.6 * kTolerance) + Arc(0, 0, 0.6 * kTolerance, 90, 270),
            200 * 1.2 * kTolerance + pi * 0.36 * kTolerance * kTolerance, 0},
        // A loop drawn in one stroke, its end 1.03 tolerances from its start
        // and 0.4 inside its first side, a tail going on from the start: the
        // stroke comes back to its start from across the loop and closes.
        {"a loop of one stroke ending a slip from its start, with a tail",
            LwPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}, {10 - endX, -endY}}, false)
                + DxfLine(0, 0, -5, -5),
            100, 1},
        {"a bump ending a slip from a corner",
            Lines({{0, 0}, {10, 0}, {10, 10}, {0, 10}})
                + LwPolyline({{5, 0}, {5, -2.5}, {endX, -2.5}, {endX, endY}}, false),
            100 + 2.5 * (endX - 5), 0},
    };
    GeosLinework geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadDxf(c.drawing);
        auto region = geos.OddRule(r.closed);
        EXPECT_NEAR(region.area, c.area, 2e-4 * c.area);
        EXPECT_EQ(r.open.size(), c.open);
        geos.Free(region);
    }

    // A line bridging two squares side by side lies outside both: it is told
    // as a line that closes nothing, not as one inside an outline.
    const Read bridged = ReadDxf(Lines({{0, 0}, {10, 0}, {10, 10}, {0, 10}}) +
                                 Lines({{20, 0}, {30, 0}, {30, 10}, {20, 10}}) + DxfLine(10, 5, 20, 5));
    auto region = geos.OddRule(bridged.closed);
    EXPECT_NEAR(region.area, 200, 1e-9);
    geos.Free(region);
    EXPECT_EQ(bridged.told.dangling, 1u);
    EXPECT_EQ(bridged.told.inside, 0u);
    ASSERT_EQ(bridged.open.size(), 1u);
    EXPECT_NEAR(bridged.open[0].LengthXY(), 10, 1e-9);
}

// An outline of many points drawn again as two halves: the repeat is told
// whatever the number of points.
TEST(LineworkDrawnEveryWay, ALongCourseDrawnAgainInHalvesIsKeptOnce)
{
    for (const int points : {40, 400, 20000}) {
        SCOPED_TRACE(points);
        std::vector<Point> arc;
        for (int k = 0; k <= points; ++k) {
            const double t = std::acos(-1.0) * k / points;
            arc.emplace_back(50 * std::cos(t), 50 * std::sin(t), 0);
        }
        std::vector<Point> first(arc.begin(), arc.begin() + points / 2 + 1),
            second(arc.begin() + points / 2, arc.end());
        const Read r = ReadPieces({Polyline(arc), Polyline(first), Polyline(second),
                                   Polyline({arc.back(), arc.front()})});
        GeosLinework geos;
        auto region = geos.OddRule(r.closed);
        // Within the simplification's fifth of the tolerance along the arc.
        EXPECT_NEAR(region.area, geos.OddRule({Polyline(arc)}).area, 50 * std::acos(-1.0) * kTolerance / 5);
        EXPECT_EQ(region.rings, 1);
        EXPECT_TRUE(r.open.empty());
        geos.Free(region);
    }
}

// Figures on a grid, so that they share sides and stretches of sides, touch
// at corners and cross; triangles, and half discs of many points.
std::vector<std::vector<Point>> MakeFigures(std::mt19937& random, std::string& about)
{
    std::vector<std::vector<Point>> figures;
    std::vector<std::array<double, 4>> shapes;
    const int count = 1 + static_cast<int>(random() % 4);
    auto grid = [&](int n) { return static_cast<double>(random() % n); };
    while (static_cast<int>(figures.size()) < count) {
        std::vector<Point> ring;
        const int kind = static_cast<int>(random() % 4);
        const double x = grid(6), y = grid(6), w = 1 + grid(5), h = 1 + grid(5);
        if (kind <= 1) {
            ring = {Point(x, y, 0), Point(x + w, y, 0), Point(x + w, y + h, 0), Point(x, y + h, 0)};
        } else if (kind == 2) {
            ring = {Point(x, y, 0), Point(x + w, y, 0), Point(x, y + h, 0)};
        } else {
            const int steps = 8 + static_cast<int>(random() % 200);
            const double r = w / 2;
            for (int k = 0; k <= steps; ++k) {
                const double t = std::acos(-1.0) * k / steps;
                ring.emplace_back(x + r + r * std::cos(t), y + r * std::sin(t), 0);
            }
        }
        // Each figure once: a figure drawn twice is kept once, which the
        // oracle's odd rule would cancel. A half disc of another number of
        // steps is the same figure drawn again: its course lies within the
        // tolerance of the first's nearly all along.
        const std::array<double, 4> shape{static_cast<double>(kind <= 1 ? 0 : kind), x, y, kind == 3 ? w : w * 8 + h};
        if (std::find(shapes.begin(), shapes.end(), shape) != shapes.end())
            continue;
        shapes.push_back(shape);
        about += std::to_string(kind) + "(" + std::to_string(static_cast<int>(x)) + ","
            + std::to_string(static_cast<int>(y)) + "," + std::to_string(static_cast<int>(w)) + ","
            + std::to_string(static_cast<int>(h)) + ") ";
        figures.push_back(std::move(ring));
    }
    return figures;
}

// A figure's outline drawn as pieces: closed; one piece a side; or cut at
// random points (on corners or along sides) into runs; some runs drawn again
// cut elsewhere.
void DrawFigure(
    std::mt19937& random, const std::vector<Point>& ring, std::vector<CPolyline>& pieces, std::string& about)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const int way = static_cast<int>(random() % 4);
    about += "w" + std::to_string(way) + " ";
    std::vector<Point> loop = ring;
    loop.push_back(ring.front());
    if (way == 0) {
        pieces.push_back(Polyline(loop));
        return;
    }
    // Positions along the loop (side index + fraction) at which it is cut,
    // into `least` pieces at least.
    auto cutsAt = [&](int extra, std::size_t least) {
        std::vector<double> at;
        const auto sides = static_cast<double>(ring.size());
        if (way == 1 || ring.size() < 20)
            for (std::size_t s = 0; s < ring.size(); ++s)
                at.push_back(static_cast<double>(s));
        for (int k = 0; k < extra; ++k)
            at.push_back(std::floor(unit(random) * sides) + (random() % 2 ? 0.0 : 0.2 + 0.6 * unit(random)));
        if (at.empty())
            at.push_back(0);
        // Cuts a twentieth of a side apart at least: a piece shorter than
        // the tolerance is a speck of its own.
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return b - a < 0.05; }), at.end());
        // Cuts that fell together leave one cut, and the loop is drawn as one
        // piece closed on itself: an outline drawn closed, which a piece
        // drawn again over it does not join. A cut half way round keeps the
        // figure drawn in pieces, and the draws that follow as they were.
        if (at.size() < least) {
            at.push_back(std::fmod(at.front() + sides / 2, sides));
            std::sort(at.begin(), at.end());
        }
        return at;
    };
    auto pointAt = [&](double position) {
        const auto s = static_cast<std::size_t>(position);
        const double t = position - static_cast<double>(s);
        const Point& a = loop[s];
        const Point& b = loop[s + 1];
        return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0);
    };
    // The loop from one cut round to the next.
    auto run = [&](double from, double to) {
        CPolyline p;
        p.Add(pointAt(from));
        const auto sides = static_cast<double>(ring.size());
        if (to <= from)
            to += sides;
        for (double v = std::floor(from) + 1; v < to; v += 1)
            p.Add(loop[static_cast<std::size_t>(std::fmod(v, sides))]);
        p.Add(pointAt(std::fmod(to, sides)));
        return p;
    };
    auto drawCut = [&](const std::vector<double>& at, bool all) {
        for (std::size_t k = 0; k < at.size(); ++k)
            if (all || random() % 3 == 0)
                pieces.push_back(run(at[k], at[(k + 1) % at.size()]));
    };
    // A figure drawn again is drawn in two pieces or more: a stretch drawn
    // over an outline drawn closed is no part of any line-work.
    drawCut(cutsAt(way == 1 ? 0 : way == 2 ? 1 + static_cast<int>(random() % 3) : 2 + static_cast<int>(random() % 2),
                   way == 3 ? 2 : 1),
            true);
    if (way == 3)
        drawCut(cutsAt(2 + static_cast<int>(random() % 3), 1), false);
}

TEST(LineworkDrawnEveryWay, ThePartIsTheOddRuleOfTheFigures)
{
    GeosLinework geos;
    const auto [first, last] = FigureSeeds();
    std::uniform_real_distribution<double> unit(0, 1);
    for (unsigned seed = first; seed <= last; ++seed) {
        std::mt19937 random(seed);
        std::string about;
        const std::vector<std::vector<Point>> figures = MakeFigures(random, about);
        std::vector<CPolyline> pieces;
        for (const auto& ring : figures)
            DrawFigure(random, ring, pieces, about);
        for (CPolyline& p : pieces)
            if (random() % 2)
                p.Reverse();
        std::shuffle(pieces.begin(), pieces.end(), random);
        // Turned, scaled and moved, perhaps far out, the oracle alike.
        const double angle = 2 * std::acos(-1.0) * unit(random), scale = 2 + 30 * unit(random);
        const double far = unit(random) < 0.3 ? std::pow(10.0, 3 + 3 * unit(random)) : 0;
        const double dx = far * (unit(random) - 0.5), dy = far * (unit(random) - 0.5);
        auto place = [&](Point& p) {
            const double x = scale * p.x, y = scale * p.y;
            p = Point(
                dx + std::cos(angle) * x - std::sin(angle) * y, dy + std::sin(angle) * x + std::cos(angle) * y, 0);
        };
        for (CPolyline& p : pieces)
            for (Point& q : p.points)
                place(q);
        // A piece shorter than the tolerance, cut from a half disc's short
        // side, is a speck, which the reading tells as left out: such a piece
        // is no stroke of the figure's.
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [](const CPolyline& p) { return p.LengthXY() < kTolerance; }),
                     pieces.end());
        std::vector<CPolyline> rings;
        double length = 0;
        for (const auto& ring : figures) {
            rings.push_back(Polyline(ring));
            for (Point& q : rings.back().points)
                place(q);
            rings.back().Close();
            length += rings.back().Length();
        }
        // The outlines are simplified within a fifth of the tolerance.
        const double slack = length * kTolerance / 5;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + about);
        const Read r = ReadPieces(pieces);
        auto mine = geos.OddRule(r.closed);
        auto oracle = geos.OddRule(rings);
        EXPECT_NEAR(mine.area, oracle.area, slack);
        EXPECT_LE(geos.XorArea(mine, oracle), slack);
        EXPECT_TRUE(r.open.empty());
        for (const CPolyline& o : r.open)
            ADD_FAILURE() << "open from " << o.First().x << "," << o.First().y << " to " << o.Last().x << ","
                          << o.Last().y << " of " << o.Size() << " points";
        geos.Free(mine);
        geos.Free(oracle);
    }
}

}  // namespace

namespace {

// Figures whose curves are small beside the tolerance: rectangles with
// rounded corners and slots with round ends, each curve's ends more than the
// tolerance apart while the curve itself lies within the tolerance of both.
// A curve's end near the curve's own other stretch is no junction: the curve
// must neither close on itself nor take its neighbours for repeats.
struct SmallCurveFigure {
    // The loop, split into its sides and curves (each run's last point is the
    // next run's first).
    std::vector<std::vector<Point>> runs;
    std::vector<Point> Ring() const
    {
        std::vector<Point> ring;
        for (const auto& run : runs)
            ring.insert(ring.end(), run.begin(), run.end() - 1);
        return ring;
    }
};

// A quarter or half turn of radius r about (cx, cy) from angle `from`, in
// `steps` chords.
std::vector<Point> SmallArc(double cx, double cy, double r, double from, double sweep, int steps)
{
    std::vector<Point> arc;
    for (int k = 0; k <= steps; ++k) {
        const double t = from + sweep * k / steps;
        arc.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t), 0);
    }
    return arc;
}

// A box (x, y, w, h) with corners of radius r, or, with r of half the
// height, a slot; its curves in `steps` chords each.
SmallCurveFigure RoundedBox(double x, double y, double w, double h, double r, int steps)
{
    const double pi = std::acos(-1.0);
    const bool slot = 2 * r >= h;
    const double sweep = slot ? pi : pi / 2;
    SmallCurveFigure f;
    const std::array<Point, 4> centres{Point(x + w - r, y + r, 0), Point(x + w - r, y + h - r, 0),
                                       Point(x + r, y + h - r, 0), Point(x + r, y + r, 0)};
    for (int c = 0; c < 4; ++c) {
        if (slot && c % 2 == 1)
            continue;
        const double from = slot ? (c == 0 ? -pi / 2 : pi / 2) : -pi / 2 + c * pi / 2;
        f.runs.push_back(SmallArc(centres[c].x, centres[c].y, r, from, sweep, steps));
    }
    // The straight sides between the curves, closing the loop.
    std::vector<std::vector<Point>> loop;
    for (std::size_t k = 0; k < f.runs.size(); ++k) {
        loop.push_back(f.runs[k]);
        const Point& from = f.runs[k].back();
        const Point& to = f.runs[(k + 1) % f.runs.size()].front();
        if (from.DistanceXYSquared(to) > 0)
            loop.push_back({from, to});
    }
    f.runs = std::move(loop);
    return f;
}

}  // namespace

// The every-way reading of figures whose curves are as small as the
// tolerance allows: each figure one outline, nothing open, the region GEOS's
// odd rule of the figures.
TEST(LineworkDrawnEveryWay, CurvesAFewTolerancesAcrossKeepTheirFigure)
{
    GeosLinework geos;
    const auto [first, last] = FigureSeeds();
    std::uniform_real_distribution<double> unit(0, 1);
    for (unsigned seed = first; seed <= last; ++seed) {
        std::mt19937 random(seed + 700000);
        std::string about;
        // A curve's ends from just past the tolerance to three tolerances
        // apart: a quarter turn's chord is r√2, a half turn's 2r.
        auto chord = [&] { return kTolerance * (1.05 + 1.95 * unit(random)); };
        std::vector<SmallCurveFigure> figures;
        double x = 0;
        const int count = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < count; ++k) {
            const bool slot = random() % 2 == 0;
            const int steps = 2 + static_cast<int>(random() % 40);
            const double w = 0.3 + 3 * unit(random), h = 0.3 + 3 * unit(random);
            if (slot) {
                const double r = chord() / 2;
                figures.push_back(RoundedBox(x, 0, std::max(w, 4 * r), 2 * r, r, steps));
            } else {
                figures.push_back(RoundedBox(x, 0, w, h, chord() / std::sqrt(2.0), steps));
            }
            about += std::string(slot ? "slot" : "box") + "(" + std::to_string(steps) + ") ";
            // Sometimes a slot within the box, a hole in it.
            if (!slot && w > 0.5 && h > 0.5 && random() % 2 == 0) {
                const double r = chord() / 2;
                figures.push_back(RoundedBox(x + 0.1, h / 2 - r, w - 0.2, 2 * r, r, steps));
                about += "inner-slot ";
            }
            x += w + 0.2 + unit(random);
        }
        // Each figure closed, or as its sides and curves, or as runs of them
        // joined at random; some pieces reversed; all shuffled.
        std::vector<CPolyline> pieces;
        for (const SmallCurveFigure& f : figures) {
            const int way = static_cast<int>(random() % 3);
            about += "w" + std::to_string(way) + " ";
            if (way == 0) {
                std::vector<Point> loop = f.Ring();
                loop.push_back(loop.front());
                pieces.push_back(Polyline(loop));
                continue;
            }
            const std::size_t start = random() % f.runs.size();
            CPolyline piece;
            for (std::size_t k = 0; k < f.runs.size(); ++k) {
                const auto& run = f.runs[(start + k) % f.runs.size()];
                for (const Point& p : run)
                    if (piece.Empty() || !(piece.Last() == p))
                        piece.Add(p);
                if (way == 1 || random() % 2 == 0 || k + 1 == f.runs.size()) {
                    pieces.push_back(std::move(piece));
                    piece = CPolyline();
                }
            }
        }
        for (CPolyline& p : pieces)
            if (random() % 2)
                p.Reverse();
        std::shuffle(pieces.begin(), pieces.end(), random);
        // Turned and moved, perhaps far out, the oracle alike.
        const double angle = 2 * std::acos(-1.0) * unit(random);
        const double far = unit(random) < 0.3 ? std::pow(10.0, 3 + 3 * unit(random)) : 0;
        const double dx = far * (unit(random) - 0.5), dy = far * (unit(random) - 0.5);
        auto place = [&](Point& p) {
            p = Point(dx + std::cos(angle) * p.x - std::sin(angle) * p.y,
                      dy + std::sin(angle) * p.x + std::cos(angle) * p.y, 0);
        };
        for (CPolyline& p : pieces)
            for (Point& q : p.points)
                place(q);
        std::vector<CPolyline> rings;
        double length = 0;
        for (const SmallCurveFigure& f : figures) {
            rings.push_back(Polyline(f.Ring()));
            for (Point& q : rings.back().points)
                place(q);
            rings.back().Close();
            length += rings.back().Length();
        }
        const double slack = length * kTolerance / 5;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + about);
        const Read r = ReadPieces(pieces);
        auto mine = geos.OddRule(r.closed);
        auto oracle = geos.OddRule(rings);
        EXPECT_NEAR(mine.area, oracle.area, slack);
        EXPECT_LE(geos.XorArea(mine, oracle), slack);
        EXPECT_EQ(mine.rings, oracle.rings);
        // One outline a figure: a curve closed on itself would be one more.
        EXPECT_EQ(r.closed.size(), figures.size());
        EXPECT_TRUE(r.open.empty());
        EXPECT_EQ(r.told.pieces, 0u);
        geos.Free(mine);
        geos.Free(oracle);
    }
}
