// A drawing's part is its drawing: on the top and on the bottom one closed
// edge per boundary ring of the drawing's odd-rule region, on that ring and
// of its length, no point repeated; the caps cover the region; the holes
// found are its inner rings. Held against Clipper's union of the whole
// drawing (on the part's grid, or as drawn), on the part as made and as read
// again from its saved form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "brenvik/DrawingPart.h"
#include "bv/BoundingBox.h"
#include "bv/Exception.h"
#include "bv/JsonArchive.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/Holes.h"
#include "drawing_families.h"
#include "drawing_ring_oracle.h"

// Named, so that the helpers here and their printer meet no other file's in a unity batch.
namespace drawing_part_rings {

using drawing_oracle::Ring;
using namespace drawing_families;

constexpr double kThickness = 3.0;
// The mesh's weld and the float its faces are kept in.
constexpr double kOnRing = 0.003;
// Where outlines touch or cross, the caps' points are taken to a grid of
// 0.001 mm: the area moves by up to half a unit along the boundary.
constexpr double kHalfGrid = 0.0006;

// The mesh welds corners nearer than this into one.
constexpr double kWeld = 0.0025;

// How far the part's corner may lie from each of the ring's. Where two edges
// meet at an acute angle (a star's tip, two of its edges crossing a few
// degrees apart), moving either by half a grid unit moves where they meet
// along them by about a unit over the angle's sine: the part and either
// reference round such corners each their own way.
std::vector<double> CornerSlack(const Ring& ring)
{
    constexpr double kUnit = 0.0012, kMost = 0.03;
    const std::size_t n = ring.points.size();
    std::vector<double> slack(n, kOnRing);
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring.points[(i + n - 1) % n];
        const Point& p = ring.points[i];
        const Point& b = ring.points[(i + 1) % n];
        const double ux = a.x - p.x, uy = a.y - p.y, vx = b.x - p.x, vy = b.y - p.y;
        const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
        // Past a right angle a corner moved along its edges stays on them.
        if (!(lengths > 0) || ux * vx + uy * vy <= 0)
            continue;
        slack[i] = std::clamp(kUnit * lengths / std::fabs(ux * vy - uy * vx), kOnRing, kMost);
    }
    return slack;
}

// On the ring, or near one of its corners by that corner's slack.
bool OnRing(const Point& q, const Ring& ring, const std::vector<double>& slack)
{
    if (drawing_oracle::DistanceToRing(q, ring.points) <= kOnRing)
        return true;
    for (std::size_t i = 0; i < ring.points.size(); ++i)
        if (slack[i] > kOnRing && std::hypot(q.x - ring.points[i].x, q.y - ring.points[i].y) <= slack[i])
            return true;
    return false;
}

// The rings as the part can hold them: where a ring comes back within the
// weld of a corner it passed (two holes whose corners the grid left a unit
// apart, a neck no wider), the mesh makes them one corner and the ring two
// loops meeting there. Pieces thinner than the grid go to `thin`.
std::vector<Ring> SplitAtWeldedNecks(const std::vector<Ring>& rings, std::vector<Ring>& thin)
{
    std::vector<Ring> result;
    const auto finish = [&](const Ring& from, std::vector<Point> points) {
        if (points.size() < 3)
            return;
        Ring ring;
        ring.points = std::move(points);
        ring.inner = from.inner;
        drawing_oracle::MeasureRing(ring);
        (drawing_oracle::ThinnerThanTheGrid(ring.area, ring.length) ? thin : result).push_back(std::move(ring));
    };
    for (const Ring& ring : rings) {
        // Corners by the weld-sized cell they lie in, to find near ones at once.
        std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;
        const auto cellOf = [](const Point& p) {
            return std::pair<long long, long long>(std::llround(std::floor(p.x / kWeld)),
                                                   std::llround(std::floor(p.y / kWeld)));
        };
        std::vector<Point> stack;
        std::vector<std::pair<long long, long long>> cellOfStacked;
        bool split = false;
        for (const Point& p : ring.points) {
            const auto [cx, cy] = cellOf(p);
            std::size_t found = SIZE_MAX;
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    for (const std::size_t k : cells[{cx + dx, cy + dy}])
                        if (k + 1 < stack.size() && std::hypot(stack[k].x - p.x, stack[k].y - p.y) < kWeld)
                            found = std::min(found, k);
            if (found == SIZE_MAX) {
                cells[{cx, cy}].push_back(stack.size());
                cellOfStacked.push_back({cx, cy});
                stack.push_back(p);
                continue;
            }
            split = true;
            for (std::size_t k = found + 1; k < stack.size(); ++k) {
                auto& in = cells[cellOfStacked[k]];
                in.erase(std::remove(in.begin(), in.end(), k), in.end());
            }
            finish(ring, std::vector<Point>(stack.begin() + static_cast<std::ptrdiff_t>(found), stack.end()));
            stack.resize(found + 1);
            cellOfStacked.resize(found + 1);
        }
        if (split)
            finish(ring, std::move(stack));
        else
            result.push_back(ring);
    }
    return result;
}

struct Loop {
    const CPolylinef* line = nullptr;
    double area = 0, length = 0;
    BoundingBox box;
};

std::string PointsText(const std::vector<Point>& points)
{
    std::string text;
    for (const Point& p : points)
        text += fmt::format(" ({:.4f} {:.4f})", p.x, p.y);
    return text;
}

// A ring no loop matched, with the loops about it, for BRENVIK_RING_DEBUG.
std::string RingAndLoopsNear(const Ring& ring, const BoundingBox& box, const std::vector<Loop>& loops)
{
    std::string text = fmt::format("ring box {} {} {} {} length {} area {}:{}", box.min.x, box.min.y, box.max.x,
                                   box.max.y, ring.length, ring.area, PointsText(ring.points));
    constexpr double kNear = 0.01;
    for (const Loop& loop : loops) {
        if (loop.box.max.x < box.min.x - kNear || loop.box.min.x > box.max.x + kNear ||
            loop.box.max.y < box.min.y - kNear || loop.box.min.y > box.max.y + kNear)
            continue;
        std::vector<Point> points;
        for (const Pointf& p : loop.line->points)
            points.push_back(Point(p));
        text += fmt::format("\n  loop length {} area {}:{}", loop.length, loop.area, PointsText(points));
    }
    return text;
}

// What is wrong with the part, one line a fault; empty when it is its drawing.
// `thinRings` are the drawing's rings thinner than the grid: the part may
// have as many loops that thin, and no more (pieces of one ring, each as
// thin as the ring, are no sliver of the grid's); its caps cover them too.
std::string Faults(const std::shared_ptr<bvPolygonObject>& part, const std::vector<Ring>& drawn,
                   const std::vector<Ring>& drawnThin, const std::string& stage)
{
    std::vector<Ring> thinRings = drawnThin;
    const std::vector<Ring> rings = SplitAtWeldedNecks(drawn, thinRings);
    std::string faults;
    const auto fault = [&](const std::string& text) { faults += stage + ": " + text + "\n"; };
    for (const double z : {kThickness, 0.0}) {
        std::vector<Loop> loops;
        std::size_t open = 0, repeats = 0, still = 0, thin = 0;
        for (const PolygonEdge& edge : *part->GetEdges()) {
            const CPolylinef& line = edge.polyline;
            bool flat = line.Size() >= 2;
            for (const Pointf& p : line.points)
                flat = flat && std::fabs(p.z - z) < 1e-3;
            if (!flat)
                continue;
            if (!(line.First() == line.Last()) || line.Size() < 4) {
                ++open;
                continue;
            }
            Loop loop;
            loop.line = &line;
            loop.box = CPolyline(line).GetBoundingBox();
            std::map<std::pair<float, float>, int> seen;
            for (int i = 0; i + 1 < line.Size(); ++i) {
                const Pointf& a = line.At(i);
                const Pointf& b = line.At(i + 1);
                loop.area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
                loop.length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                still += a == b ? 1 : 0;
                repeats += ++seen[{a.x, a.y}] == 2 ? 1 : 0;
            }
            loop.area = std::fabs(loop.area);
            if (!drawing_oracle::ThinnerThanTheGrid(loop.area, loop.length))
                loops.push_back(loop);
            else
                ++thin;
        }
        if (thin > thinRings.size())
            fault(fmt::format("{} closed edges at z {} thinner than the grid for {} such rings", thin, z,
                              thinRings.size()));
        if (repeats > 0)
            fault(fmt::format("the loops at z {} pass {} points twice", z, repeats));
        if (still > 0)
            fault(fmt::format("the loops at z {} have {} steps of no length", z, still));
        if (open > 0)
            fault(fmt::format("{} open edges lie at z {}", open, z));
        if (loops.size() != rings.size())
            fault(fmt::format("{} closed edges at z {} for {} rings", loops.size(), z, rings.size()));
        std::vector<char> taken(loops.size(), 0);
        std::size_t unmatched = 0;
        for (const Ring& ring : rings) {
            BoundingBox box;
            for (const Point& p : ring.points)
                box.Extend(p);
            const std::vector<double> slack = CornerSlack(ring);
            // A corner moved along its edges by its slack shortens or lengthens both.
            double lengthSlack = 1e-4 * ring.length + 0.01, boxSlack = kOnRing;
            for (const double s : slack) {
                lengthSlack += 2 * (s - kOnRing);
                boxSlack = std::max(boxSlack, s);
            }
            bool found = false;
            for (std::size_t l = 0; l < loops.size() && !found; ++l) {
                const Loop& loop = loops[l];
                if (taken[l] || std::fabs(loop.box.min.x - box.min.x) > boxSlack ||
                    std::fabs(loop.box.min.y - box.min.y) > boxSlack || std::fabs(loop.box.max.x - box.max.x) > boxSlack ||
                    std::fabs(loop.box.max.y - box.max.y) > boxSlack ||
                    std::fabs(loop.length - ring.length) > lengthSlack ||
                    std::fabs(loop.area - std::fabs(ring.area)) > kOnRing * ring.length)
                    continue;
                bool on = true;
                for (int i = 0; i < loop.line->Size() && on; ++i)
                    on = OnRing(Point(loop.line->At(i)), ring, slack);
                if (on) {
                    taken[l] = 1;
                    found = true;
                }
            }
            if (!found && std::getenv("BRENVIK_RING_DEBUG"))
                fault(RingAndLoopsNear(ring, box, loops));
            unmatched += found ? 0 : 1;
        }
        if (unmatched > 0)
            fault(fmt::format("{} of {} rings have no closed edge at z {} on them", unmatched, rings.size(), z));
    }
    // The caps cover the region.
    double region = 0, length = 0, cap = 0;
    for (const std::vector<Ring>* list : {&rings, static_cast<const std::vector<Ring>*>(&thinRings)})
        for (const Ring& ring : *list) {
            region += ring.area;
            length += ring.length;
        }
    for (const CFace2& f : part->Triangles())
        if (f.normal.z > 0.5)
            cap += ((double(f.v[1].x) - f.v[0].x) * (double(f.v[2].y) - f.v[0].y) -
                    (double(f.v[1].y) - f.v[0].y) * (double(f.v[2].x) - f.v[0].x)) / 2;
    if (std::fabs(cap - region) > 1e-6 * std::fabs(region) + kHalfGrid * length)
        fault(fmt::format("the top cap covers {} of a region of {}", cap, region));
    // The region whole needs two faces a ring point on the caps (and two a
    // ring) and two on the walls; cutting the caps into pieces adds points
    // where the cuts cross the rings, never more than as many again.
    std::size_t ringPoints = 0;
    for (const std::vector<Ring>* list : {&rings, static_cast<const std::vector<Ring>*>(&thinRings)})
        for (const Ring& ring : *list)
            ringPoints += ring.points.size();
    const std::size_t whole = 4 * ringPoints + 4 * (rings.size() + thinRings.size());
    if (part->Triangles().size() > 2 * whole)
        fault(fmt::format("{} faces where the region whole needs {}", part->Triangles().size(), whole));
    // The holes found are the inner rings the hole finder takes for round.
    constexpr double kRound = 0.05;
    std::size_t round = 0;
    for (const Ring& ring : rings) {
        if (!ring.inner)
            continue;
        CPolylinef line;
        for (const Point& p : ring.points)
            line.Add(Pointf(Point(p.x, p.y, kThickness)));
        line.Add(line.First());
        hole record;
        round += HoleFromLoop(record, line, kRound, 10) ? 1 : 0;
    }
    std::vector<hole> holes;
    FindHoles(part, holes, kRound);
    if (holes.size() != round)
        fault(fmt::format("{} holes found where the region has {} round inner rings", holes.size(), round));
    return faults;
}

// The part as its job holds it once saved and opened again.
std::shared_ptr<bvPolygonObject> Reopened(bvPolygonObject& part)
{
    json_value written;
    EXPECT_TRUE(JsonArchive(written, 0, part));
    std::string text;
    written.Write(text);
    json_value parsed;
    EXPECT_TRUE(parsed.Parse(text));
    std::shared_ptr<bvPolygonObject> read;
    EXPECT_TRUE(JsonArchive(parsed, 1, read));
    return read;
}

// Every fault of the part made from the drawing, as made and as reopened.
std::string PartFaults(std::vector<CPolyline> outlines)
{
    DrawingMove move;
    const auto part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
    Move(outlines, move.dx, move.dy);
    // Holes in every cell of the plate leave no region, and no part.
    if (!part)
        return drawing_oracle::OddRuleRings(outlines).empty() ? "" : "no part was made\n";
    // The drawing as drawn first: where its outlines neither touch nor cross
    // the part keeps their points, and on the part's grid Clipper's joining
    // of the crossings that rounding makes at acute tips takes minutes.
    std::vector<Ring> thin;
    const std::vector<Ring> rings = drawing_oracle::OddRuleRings(outlines, &thin, drawing_oracle::kFineScale);
    if (std::getenv("BRENVIK_RING_DEBUG")) {
        for (const CPolyline& o : outlines) {
            std::string t = "outline:";
            for (const Point& p : o.points)
                t += fmt::format(" ({:.17g} {:.17g})", p.x, p.y);
            std::puts(t.c_str());
        }
        for (const Ring& r : rings) {
            std::string t = fmt::format("ring area {:.4f}:", r.area);
            for (const Point& p : r.points)
                t += fmt::format(" ({:.4f} {:.4f})", p.x, p.y);
            std::puts(t.c_str());
        }
    }
    std::string faults = Faults(part, rings, thin, "as made");
    const auto read = Reopened(*part);
    faults += read ? Faults(read, rings, thin, "reopened") : "the saved part was not read\n";
    if (faults.empty() || !read)
        return faults;
    if (std::getenv("BRENVIK_RING_DEBUG"))
        std::printf("FINE FAULTS:\n%s\n", faults.c_str());
    // Or the drawing on the part's grid, where its outlines touch or cross.
    std::vector<Ring> gridThin;
    const std::vector<Ring> grid = drawing_oracle::OddRuleRings(outlines, &gridThin);
    return Faults(part, grid, gridThin, "as made") + Faults(read, grid, gridThin, "reopened");
}

struct Row {
    std::string name;
    std::vector<CPolyline> outlines;
};

std::vector<CPolyline> Plus(std::vector<CPolyline> outlines, const std::vector<CPolyline>& more)
{
    outlines.insert(outlines.end(), more.begin(), more.end());
    return outlines;
}

// Holes in every other cell (kind 0), along both diagonals (kind 1) or in a
// scattered pattern (kind 2), the outer ones on the plate's sides, turned.
std::vector<CPolyline> TurnedHolesOnTheSides(int cells, double cell, int kind, double degrees)
{
    auto outlines = HoleGrid(cells, cell, 0, [&](int i, int j) {
        return kind == 0 ? (i + j) % 2 == 0 : kind == 1 ? (i == j || i + j == cells - 1) : (3 * i + 5 * j) % 7 < 3;
    });
    Turn(outlines, degrees);
    return outlines;
}

std::vector<CPolyline> TurnedStar(int points, double r, double degrees)
{
    auto outlines = Star(points, points / 2, r);
    Turn(outlines, degrees);
    return outlines;
}

// The cases named when the part lost the drawing's outlines.
std::vector<Row> FixedRows()
{
    const CPolyline plate = Rectangle(0, 0, 40, 40);
    std::vector<Row> rows{
        {"square_plate", {plate}},
        {"square_plate_turned_45", [] {
             std::vector<CPolyline> o{Rectangle(-20, -20, 40, 40)};
             Turn(o, 45);
             return o;
         }()},
        {"three_holes_in_an_L",
         {plate, Rectangle(10, 10, 5, 5), Rectangle(15, 15, 5, 5), Rectangle(10, 20, 5, 5)}},
        {"five_holes_in_an_X",
         {plate, Rectangle(10, 10, 5, 5), Rectangle(15, 15, 5, 5), Rectangle(20, 20, 5, 5), Rectangle(10, 20, 5, 5),
          Rectangle(20, 10, 5, 5)}},
        {"checkerboard_of_50_holes", HoleGrid(10, 10, 10, [](int i, int j) { return (i + j) % 2 == 0; })},
        {"diamond_hole_on_the_side", {plate, Outline({{20, 0}, {30, 10}, {20, 20}, {10, 10}})}},
        {"slot_0.005_wide", {plate, Rectangle(10, 10, 20, 0.005)}},
        {"holes_0.005_apart", {plate, Rectangle(10, 10, 5, 5), Rectangle(15.005, 10, 5, 5)}},
        {"rows_of_0.01_slots", [] {
             std::vector<CPolyline> o{Rectangle(0, 0, 10, 10)};
             for (int i = 0; i < 8; ++i)
                 for (int j = 0; j < 10; ++j)
                     o.push_back(Rectangle(1 + i * 1.0, 0.5 + j * 0.9, 0.5, 0.01));
             return o;
         }()},
        {"round_plate_with_4_holes", [] {
             std::vector<CPolyline> o{Circle(0, 0, 50, 128)};
             for (int k = 0; k < 4; ++k)
                 o.push_back(Circle(25 * std::cos(k * M_PI / 2), 25 * std::sin(k * M_PI / 2), 5, 64));
             return o;
         }()},
        {"10_concentric_circles", Nested(10, 3, true)},
        {"comb_of_1000_teeth_leaning_45", LeaningComb(1000, 0.1, 0.05, 10, 45)},
        {"3000_spikes_leaning_across_100", LeaningSpikes(3000, 100, 20, 100)},
        {"gear_of_1500_teeth_pointed_every_way", Gear(1500, 25, 8, 0.3)},
        {"gear_of_1000_sawtooth_far_out", [] {
             auto o = Gear(1000, 10, 3, 0.97);
             Move(o, 2.5e6, -8.0e5);
             return o;
         }()},
        {"261_spikes_leaning_turned_164", [] {
             auto o = LeaningSpikes(261, 46.4, 30, 40);
             Turn(o, -163.95);
             return o;
         }()},
        {"checkerboard_of_holes_on_the_sides", HoleGrid(4, 1, 0, [](int i, int j) { return (i + j) % 2 == 0; })},
        {"plate_squares_among_holes", [] {
             // Rows from the top; '#' a hole.
             const char* const rows[] = {"..#.......", ".#..#.....", "#.###.#..#", ".#....#...", "..###....#",
                                         "###..##..#", "#.#.###...", "###...#..#", "..###.....", ".........#"};
             return HoleGrid(10, 4.166575724407132, 0, [&rows](int i, int j) { return rows[9 - j][i] == '#'; });
         }()},
        {"holes_in_rows_far_out", [] {
             auto o = HoleGrid(6, 2, 2, [](int i, int j) { return (i % 2) == 0 && (j % 2) == 0; });
             Move(o, 3.0e6, 1.0e6);
             return o;
         }()},
    };
    // Turned, the sides of the holes on the plate's sides and the plate's own
    // lie apart by the rounding: they must still cancel, leaving notches.
    struct Grid {
        int cells;
        double cell;
        int kind;
        double turn;
    };
    for (const Grid& g : {Grid{5, 2.203, 0, -151.67}, Grid{4, 3.975, 0, -38.21}, Grid{7, 2.576, 0, -9.65},
                          Grid{10, 1.944, 0, 85.92}, Grid{12, 0.264, 0, 3.91}, Grid{10, 3.163, 1, -95.76},
                          Grid{12, 3.086, 1, 162.4}, Grid{13, 1.626, 1, -151.64}, Grid{13, 4.069, 2, 80.42},
                          Grid{13, 4.086, 2, -56.49}, Grid{2, 0.711, 1, -2.69}})
        rows.push_back({fmt::format("{}_cells_of_{}_kind_{}_on_the_sides_turned_{}", g.cells, g.cell, g.kind, g.turn),
                        TurnedHolesOnTheSides(g.cells, g.cell, g.kind, g.turn)});
    // Self-crossing stars, whose middle edges cross a few degrees apart:
    // where they cross moves by several times what the grid moves their ends.
    struct StarRow {
        int points;
        double r, turn;
    };
    for (const StarRow& star : {StarRow{23, 20.592, 0}, StarRow{19, 23.236, 0}, StarRow{19, 24.256, 6.404},
                                StarRow{23, 17.36257, 115.5826}, StarRow{55, 16.35201, 1.87}, StarRow{51, 15.49663, -144.72}})
        rows.push_back({fmt::format("star_of_{}_points_of_{}_turned_{}", star.points, star.r, star.turn),
                        TurnedStar(star.points, star.r, star.turn)});
    return rows;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DrawingPartRings : public ::testing::TestWithParam<Row> {};

TEST_P(DrawingPartRings, ThePartIsTheDrawing)
{
    const std::string faults = PartFaults(GetParam().outlines);
    EXPECT_TRUE(faults.empty()) << faults;
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingPartRings, ::testing::ValuesIn(FixedRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             std::replace(name.begin(), name.end(), '-', 'm');
                             return name;
                         });

// A drawing beyond the reach of the doubles it is read in is refused naming
// its distance; one outline out there is left out, counted, and the rest made.
TEST(DrawingPartRings, OutlinesOutOfReachAreNamed)
{
    std::vector<CPolyline> bowtie{Outline({{1e300, 1e300}, {1e300 + 1e285, 1e300 + 1e285}, {1e300 + 1e285, 1e300},
                                           {1e300, 1e300 + 1e285}})};
    try {
        MakeDrawingPart(bowtie, kThickness);
        ADD_FAILURE() << "a bowtie 1e300 mm out was made";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("1e+300 mm from the origin"), std::string::npos) << e.GetMessage();
    }
    std::vector<CPolyline> outlines{Rectangle(0, 0, 40, 40), Rectangle(10, 10, 5, 5), Rectangle(2e13, 0, 5, 5)};
    DrawingMove move;
    const auto part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
    ASSERT_TRUE(part);
    EXPECT_EQ(move.outOfReach, 1u);
    EXPECT_DOUBLE_EQ(move.farthest, 2e13 + 5);
    EXPECT_FALSE(move.Moved());
    outlines.pop_back();
    EXPECT_EQ(PartFaults(outlines), "");
}

// Drawings drawn from every family: a bounded sample here; the variable
// BRENVIK_DRAWING_RING_CASES asks for a large one (and a first seed after a
// colon: "5000:17"), BRENVIK_DRAWING_RING_STARS stars of more points than
// 25 (past 47 they are cut into pieces).
TEST(DrawingPartRings, EveryFamilyAtAnySizeAndTurn)
{
    std::size_t cases = 24;
    unsigned long long first = 1;
    int mostStarPoints = 25;
    if (const char* asked = std::getenv("BRENVIK_DRAWING_RING_STARS"))
        mostStarPoints = std::clamp(std::atoi(asked), 25, 1000);
    if (const char* asked = std::getenv("BRENVIK_DRAWING_RING_CASES")) {
        char* end = nullptr;
        cases = std::strtoull(asked, &end, 10);
        if (end && *end == ':')
            first = std::strtoull(end + 1, nullptr, 10);
    }
    for (unsigned long long seed = first; seed < first + cases; ++seed) {
        std::mt19937_64 random(seed);
        const Drawing drawing = Draw(random, true, mostStarPoints);
        if (std::getenv("BRENVIK_RING_DEBUG"))
            std::printf("seed %llu: %s\n", seed, drawing.name.c_str());
        const std::string faults = PartFaults(drawing.outlines);
        EXPECT_TRUE(faults.empty()) << "seed " << seed << ", " << drawing.name << ":\n" << faults;
    }
}

}  // namespace drawing_part_rings
