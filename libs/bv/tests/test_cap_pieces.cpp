// The caps' edges cut into pieces keep the odd rule's region: a point inside
// it lies in exactly one piece, a point outside in none, whatever the rings
// (crossing, sharing edges, one long ring) and however small the pieces.
#include "../src/CapPieces.h"
#include "../src/CapCrossings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bv/PolygonObjectUtils.h"
#include "layout_drawings.h"

namespace {

using bv::extrusion_detail::CapEdge;

// Whether (px, py) lies inside the edges under the odd rule.
bool OddInside(const std::vector<CapEdge>& edges, double px, double py)
{
    bool inside = false;
    for (const CapEdge& e : edges)
        if ((e.ay > py) != (e.by > py) && e.ax + (py - e.ay) * (e.bx - e.ax) / (e.by - e.ay) > px)
            inside = !inside;
    return inside;
}

double DistanceToEdges(const std::vector<CapEdge>& edges, double px, double py)
{
    double nearest = HUGE_VAL;
    for (const CapEdge& e : edges) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay;
        const double t = std::clamp(((px - e.ax) * dx + (py - e.ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(e.ax + t * dx - px, e.ay + t * dy - py));
    }
    return nearest;
}

struct Rings {
    const char* what;
    std::vector<std::vector<Point>> rings;
    bool snap;  // on a grid, where edges share stretches
};

std::vector<std::vector<Point>> RingsOf(const std::vector<CPolyline>& outlines)
{
    std::vector<std::vector<Point>> rings;
    for (const CPolyline& outline : outlines) {
        rings.emplace_back(outline.points.begin(), outline.points.end());
        rings.back().pop_back();  // the closing point
    }
    return rings;
}

// Random drawings of a fixed seed: polygons crossing one another, and
// rectangles on a coarse grid sharing sides, corners and stretches.
std::vector<Rings> RandomDrawings()
{
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> place(0, 40);
    std::uniform_int_distribution<int> grid(0, 12), corners(3, 9);
    std::vector<Rings> drawings;
    for (int k = 0; k < 4; ++k) {
        Rings& crossing = drawings.emplace_back(Rings{"polygons crossing", {}, false});
        for (int r = 0; r < 25; ++r) {
            auto& ring = crossing.rings.emplace_back();
            for (int c = corners(random); c > 0; --c)
                ring.emplace_back(place(random), place(random), 0);
        }
        Rings& shared = drawings.emplace_back(Rings{"rectangles sharing sides", {}, true});
        for (int r = 0; r < 40; ++r) {
            const double x0 = 2.0 * grid(random), y0 = 2.0 * grid(random);
            const double x1 = x0 + 2.0 * (1 + grid(random) % 4), y1 = y0 + 2.0 * (1 + grid(random) % 4);
            shared.rings.push_back({Point(x0, y0, 0), Point(x1, y0, 0), Point(x1, y1, 0), Point(x0, y1, 0)});
        }
    }
    drawings.push_back({"squares sharing a corner", RingsOf(fixtures::CornerSquares(30).outlines), true});
    drawings.push_back({"a spiral band", RingsOf(fixtures::SpiralBand(400).outlines), false});
    return drawings;
}

TEST(CapPieces, EveryPointOfTheRegionLiesInExactlyOnePiece)
{
    std::mt19937 random(7);
    for (const Rings& drawing : RandomDrawings()) {
        SCOPED_TRACE(drawing.what);
        std::vector<std::size_t> all(drawing.rings.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        const std::vector<CapEdge> whole = bv::extrusion_detail::CapEdgesOf(drawing.rings, all, drawing.snap, [] {});
        std::vector<CapEdge> original;
        for (const auto& ring : drawing.rings)
            for (std::size_t i = 0; i < ring.size(); ++i)
                original.push_back({ring[i].x, ring[i].y, ring[(i + 1) % ring.size()].x, ring[(i + 1) % ring.size()].y});
        const auto cut = bv::extrusion_detail::CutCapPieces(whole, 16, 64 * whole.size(), 0.01, [] {});
        ASSERT_GT(cut.pieces.size(), 4u);
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (const CapEdge& e : original) {
            low = std::min({low, e.ax, e.ay});
            high = std::max({high, e.ax, e.ay});
        }
        std::uniform_real_distribution<double> at(low - 1, high + 1);
        int inside = 0;
        for (int s = 0; s < 400; ++s) {
            const double x = at(random), y = at(random);
            if (DistanceToEdges(original, x, y) < 0.01)
                continue;
            const bool expected = OddInside(original, x, y);
            int claimed = 0;
            for (const auto& piece : cut.pieces)
                claimed += OddInside(piece, x, y) ? 1 : 0;
            EXPECT_EQ(claimed, expected ? 1 : 0) << x << ", " << y;
            inside += expected ? 1 : 0;
        }
        EXPECT_GT(inside, 10);
        // The contours of a piece take every edge of it.
        for (const auto& piece : cut.pieces) {
            std::size_t edges = 0;
            for (const auto& contour : bv::extrusion_detail::PieceContours(piece))
                edges += contour.size();
            EXPECT_EQ(edges, piece.size());
        }
    }
}

// A gear of fine pointed teeth: every cut across its teeth crosses some of
// them nearer their points than the welding lets two points stay apart.
// Such tips are kept whole on one side, so that the gear is still cut into
// small pieces, no two points any cut makes lie nearer than half the
// clearance, and every tip, to its point, lies in exactly one piece.
TEST(CapPieces, ThinTipsACutCrossesAreKeptWholeOnOneSide)
{
    constexpr double kClearance = 0.01;
    for (const double turn : {0.0, 0.3, 1.1}) {
        SCOPED_TRACE(turn);
        constexpr int kTeeth = 1200;
        constexpr double kRoot = 20, kTip = 24, kWidth = 0.3;
        std::vector<Point> gear;
        for (const auto& [x, y] : fixtures::GearPoints(kTeeth, kRoot, kTip - kRoot, kWidth, turn))
            gear.emplace_back(x, y, 0);
        const auto at = [](double r, double a) { return Point(r * std::cos(a), r * std::sin(a), 0); };
        const auto edges = bv::extrusion_detail::CapEdgesOf({gear}, {0}, false, [] {});
        const auto cut = bv::extrusion_detail::CutCapPieces(edges, 64, 64 * edges.size(), kClearance, [] {});
        EXPECT_LE(cut.most, 320u);
        // The points the cuts make on the teeth's edges (where cuts meet one
        // another, each keeps its clearance only from the points of its own
        // piece).
        for (std::size_t id = 0; id < cut.cuts.size(); ++id) {
            const auto& line = cut.cuts[id];
            std::vector<double> along;
            for (const auto& piece : cut.pieces)
                for (const CapEdge& e : piece)
                    if (e.cut < 0)
                        for (const auto& [x, y] : {std::pair{e.ax, e.ay}, std::pair{e.bx, e.by}})
                            if ((line.axis == 0 ? x : y) == line.at)
                                along.push_back(line.axis == 0 ? y : x);
            std::sort(along.begin(), along.end());
            along.erase(std::unique(along.begin(), along.end()), along.end());
            for (std::size_t k = 1; k < along.size(); ++k)
                ASSERT_GE(along[k] - along[k - 1], kClearance / 2) << "cut " << id << " at " << line.at;
        }
        // Each tooth's middle line from its root to a hair below its point,
        // and the middle of each gap, which no piece holds.
        for (int i = 0; i < kTeeth; ++i) {
            const double a = turn + 2 * M_PI * (i + kWidth / 2) / kTeeth;
            for (const double r : {kRoot + 0.5, kTip - 0.3, kTip - 0.05, kTip - 0.002}) {
                int claimed = 0;
                for (const auto& piece : cut.pieces)
                    claimed += OddInside(piece, at(r, a).x, at(r, a).y) ? 1 : 0;
                ASSERT_EQ(claimed, 1) << "tooth " << i << " at " << r;
            }
            const double gap = turn + 2 * M_PI * (i + (1 + kWidth) / 2) / kTeeth;
            for (const auto& piece : cut.pieces)
                ASSERT_FALSE(OddInside(piece, at(kTip - 0.1, gap).x, at(kTip - 0.1, gap).y)) << "gap " << i;
        }
    }
}

// Sides shared or overlapping cancel where an even number of them lie, so
// that no two edges left lie along one another over a stretch.
TEST(CapPieces, EdgesAlongOneAnotherCancelWhereTheyOverlapEvenly)
{
    const std::vector<Point> square = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
    EXPECT_TRUE(bv::extrusion_detail::CapEdgesOf({square, square}, {0, 1}, true, [] {}).empty());

    const auto rings = RingsOf(fixtures::CornerSquares(40).outlines);
    std::vector<std::size_t> all(rings.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const auto edges = bv::extrusion_detail::CapEdgesOf(rings, all, true, [] {});
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const CapEdge& e = edges[i];
            const CapEdge& f = edges[j];
            const double ex = e.bx - e.ax, ey = e.by - e.ay;
            const auto side = [&](double x, double y) { return ex * (y - e.ay) - ey * (x - e.ax); };
            if (side(f.ax, f.ay) != 0 || side(f.bx, f.by) != 0)
                continue;
            const auto along = [&](double x, double y) { return (x - e.ax) * ex + (y - e.ay) * ey; };
            const double u = along(f.ax, f.ay), v = along(f.bx, f.by), length = ex * ex + ey * ey;
            EXPECT_LE(std::min(std::max(u, v), length) - std::max(std::min(u, v), 0.0), 0.0) << i << " " << j;
        }
}

// Stars whose middle edges cross a few degrees apart, bars crossing at one
// middle, string art and polygons drawn at random: once their crossings are
// made points on the grid, no two edges cross or pass through a point of
// another, every point is met by an even number of edges, no two points lie
// in one cell of the mesh's weld (which would fold them into one vertex and
// drop the faces between), and the odd rule fills the region it did, but
// within the grid's rounding of its boundary. Where crossings crowd closer
// than the weld, the grid is the weld's own cells.
TEST(CapPieces, CrossingsBecomePointsOfBothEdgesOnTheGrid)
{
    const auto star = [](int points, double r, double degrees) {
        std::vector<Point> ring;
        const double turn = degrees * M_PI / 180;
        for (int i = 0; i < points; ++i) {
            const double a = 2 * M_PI * ((i * (points / 2)) % points) / points + 0.1 + turn;
            ring.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        }
        return std::vector<std::vector<Point>>{ring};
    };
    std::vector<Rings> drawings{
        {"star of 49 points", star(49, 10.99096, 147.21882348306639), true},
        {"star of 59 points", star(59, 3.7, -61.3), true},
        {"star of 121 points, its middle a few units wide", star(121, 2.5, 13.7), true},
        {"star of 95 points, its crossings a unit or two apart", star(95, 4.89884, 0), true},
        {"star of 99 points 25 km out", [&star] {
             auto rings = star(99, 26.88597, 59.06);
             for (Point& p : rings[0])
                 p = Point(p.x + 25431, p.y - 8477, 0);
             return rings;
         }(), true},
        {"40 bars crossing at one middle", RingsOf(fixtures::CrossedBars(40, 0.3).outlines), true},
        {"string art", RingsOf(fixtures::StringArt(61).outlines), true},
    };
    for (const Rings& drawing : RandomDrawings())
        if (!drawing.snap)
            drawings.push_back({drawing.what, drawing.rings, true});
    // In half units, where both grids' points are whole: the crossings
    // below are found by exact whole numbers.
    const auto unit = [](double mm) { return static_cast<long long>(std::llround(mm * 2000)); };
    const auto weldKey = [](double mm) { return static_cast<long long>(std::floor(0.5 + mm * (1.0 / kCornerWeld))); };
    const auto turn = [](long long ax, long long ay, long long bx, long long by, long long cx, long long cy) {
        const __int128 t = static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
        return (t > 0) - (t < 0);
    };
    std::mt19937 random(11);
    for (const Rings& drawing : drawings) {
        SCOPED_TRACE(drawing.what);
        std::vector<std::size_t> all(drawing.rings.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        const std::vector<CapEdge> edges = bv::extrusion_detail::CapEdgesOf(drawing.rings, all, true, [] {});
        const auto noded = bv::extrusion_detail::NodedOnGrid(edges, [] {});
        ASSERT_TRUE(noded);
        ASSERT_GE(noded->size(), edges.size());
        struct Units {
            long long ax, ay, bx, by;
        };
        std::vector<Units> units;
        std::map<std::pair<long long, long long>, int> met;
        // Every point on the grid of units, or every point on the weld's cells.
        bool onUnits = true, onCells = true;
        for (const CapEdge& e : *noded) {
            for (const double v : {e.ax, e.ay, e.bx, e.by}) {
                ASSERT_EQ(static_cast<double>(unit(v)) / 2000, v);
                onUnits = onUnits && unit(v) % 2 == 0;
                onCells = onCells && unit(v) % 5 == 0;
            }
            units.push_back({unit(e.ax), unit(e.ay), unit(e.bx), unit(e.by)});
            ++met[{units.back().ax, units.back().ay}];
            ++met[{units.back().bx, units.back().by}];
        }
        ASSERT_TRUE(onUnits || onCells);
        for (const auto& [point, edgesThere] : met)
            ASSERT_EQ(edgesThere % 2, 0) << point.first << ", " << point.second;
        std::map<std::pair<long long, long long>, std::pair<long long, long long>> weldCells;
        for (const auto& [point, edgesThere] : met) {
            const auto [cell, added] = weldCells.emplace(
                std::pair{weldKey(static_cast<double>(point.first) / 2000), weldKey(static_cast<double>(point.second) / 2000)},
                point);
            EXPECT_TRUE(added) << "(" << point.first << ", " << point.second << ") and (" << cell->second.first << ", "
                               << cell->second.second << ") half units weld into one";
        }
        std::size_t crossing = 0, through = 0;
        for (std::size_t i = 0; i < units.size(); ++i)
            for (std::size_t j = i + 1; j < units.size(); ++j) {
                const Units& e = units[i];
                const Units& f = units[j];
                if (std::max(e.ax, e.bx) < std::min(f.ax, f.bx) || std::max(f.ax, f.bx) < std::min(e.ax, e.bx) ||
                    std::max(e.ay, e.by) < std::min(f.ay, f.by) || std::max(f.ay, f.by) < std::min(e.ay, e.by))
                    continue;
                const int d1 = turn(e.ax, e.ay, e.bx, e.by, f.ax, f.ay), d2 = turn(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
                const int d3 = turn(f.ax, f.ay, f.bx, f.by, e.ax, e.ay), d4 = turn(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
                crossing += d1 * d2 < 0 && d3 * d4 < 0 ? 1 : 0;
                // A point of one strictly inside the other.
                const auto inside = [](const Units& s, long long x, long long y) {
                    return (x - s.ax) * (x - s.bx) + (y - s.ay) * (y - s.by) < 0;
                };
                through += (d1 == 0 && inside(e, f.ax, f.ay)) || (d2 == 0 && inside(e, f.bx, f.by)) ||
                                   (d3 == 0 && inside(f, e.ax, e.ay)) || (d4 == 0 && inside(f, e.bx, e.by))
                               ? 1
                               : 0;
            }
        EXPECT_EQ(crossing, 0u);
        EXPECT_EQ(through, 0u);
        std::vector<CapEdge> original;
        for (const auto& ring : drawing.rings)
            for (std::size_t i = 0; i < ring.size(); ++i)
                original.push_back({ring[i].x, ring[i].y, ring[(i + 1) % ring.size()].x, ring[(i + 1) % ring.size()].y});
        double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL}, mean[2] = {0, 0};
        for (const CapEdge& e : original) {
            low[0] = std::min(low[0], e.ax), high[0] = std::max(high[0], e.ax);
            low[1] = std::min(low[1], e.ay), high[1] = std::max(high[1], e.ay);
            mean[0] += e.ax / static_cast<double>(original.size());
            mean[1] += e.ay / static_cast<double>(original.size());
        }
        // Points about the middle, where the crossings crowd, and all over.
        std::uniform_real_distribution<double> acrossX(low[0], high[0]), acrossY(low[1], high[1]), middle(-0.05, 0.05);
        int inside = 0, looked = 0;
        for (int s = 0; s < 4500; ++s) {
            const bool near = s % 3 == 0;
            const double x = near ? mean[0] + middle(random) : acrossX(random);
            const double y = near ? mean[1] + middle(random) : acrossY(random);
            // The grid moves the boundary by less than half a cell's diagonal.
            if (DistanceToEdges(original, x, y) < (onUnits ? 0.001 : kCornerWeld))
                continue;
            ++looked;
            const bool expected = OddInside(original, x, y);
            EXPECT_EQ(OddInside(*noded, x, y), expected) << x << ", " << y;
            inside += expected ? 1 : 0;
        }
        EXPECT_GT(inside, looked / 20);
    }
}

}  // namespace
