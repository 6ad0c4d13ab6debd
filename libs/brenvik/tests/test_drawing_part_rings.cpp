// A drawing's part is its drawing: on the top and on the bottom closed edges
// along the boundary of the drawing's odd-rule region, every stretch of it
// on one of them, none off it, each as long as the stretches along it, no
// point repeated; the caps cover the region; the holes found are its holes.
// Held against GEOS's region of the whole drawing, as drawn, on the part as
// made and as read again from its saved form. Where the region is narrower
// than the mesh's weld the test says so, by the region's own measure.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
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
#include "drawing_region_geos.h"

// Named, so that the helpers here and their printer meet no other file's in a unity batch.
namespace drawing_part_rings {

using drawing_region::Ring;
using namespace drawing_families;

constexpr double kThickness = 3.0;
// The mesh welds corners nearer than this into one.
constexpr double kWeld = 0.0025;
// Where outlines touch or cross, the part takes their points to a grid of
// 0.001 mm: a point moves by up to half its diagonal.
constexpr double kGridMove = 0.0005 * M_SQRT2;
// How far a loop's point may lie from its ring: taken to the grid, then
// welded to a corner within the weld.
constexpr double kOnRing = kWeld + kGridMove;
// A ring that comes nearer than this to itself or to another ring (away
// from the corners they share) is narrower than the weld once both sides
// are taken to the grid: the mesh cannot keep it as drawn, and the drawing
// says so by its own measure.
constexpr double kNarrowerThanTheWeld = kWeld + 2 * kGridMove;
// Where outlines touch or cross, the caps' area moves by up to half a unit
// of the grid along the boundary.
constexpr double kHalfGrid = 0.0006;

// How far from each of the ring's corners the part's may lie: within the
// stretch of an acute corner narrower than the weld, where the corner's two
// edges, taken to the grid and welded, may meet anywhere.
std::vector<double> CornerReach(const Ring& ring)
{
    const std::size_t n = ring.points.size();
    std::vector<double> reach(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring.points[(i + n - 1) % n];
        const Point& p = ring.points[i];
        const Point& b = ring.points[(i + 1) % n];
        const double angle = std::fabs(std::atan2((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x),
                                                  (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y)));
        if (angle < M_PI / 2)
            reach[i] = std::min(kNarrowerThanTheWeld / (2 * std::tan(angle / 2)),
                                std::max(std::hypot(a.x - p.x, a.y - p.y), std::hypot(b.x - p.x, b.y - p.y)));
    }
    return reach;
}

double PointToSegment2(const Point& q, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = q.x - (a.x + t * dx), ey = q.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Segments, each with how near a point must come to count as on it, filed
// by the square cells they pass through, to ask which lie near a point.
class SegmentCells {
public:
    struct Item {
        Point a, b;
        double reach;
        std::size_t owner;
    };

    explicit SegmentCells(double cell) : cell_(cell) {}

    void Add(const Point& a, const Point& b, double reach, std::size_t owner)
    {
        const std::size_t id = items_.size();
        items_.push_back({a, b, reach, owner});
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const auto steps = static_cast<std::size_t>(std::ceil(2 * length / cell_));
        // A point within the reach lies within a cell and a quarter of a
        // sample, two cells at most from it: filed in the cells about each
        // sample, the segment is in the cells about the point.
        const auto spread = std::max(1LL, static_cast<long long>(std::ceil(reach / cell_)));
        std::pair<long long, long long> last{LLONG_MIN, LLONG_MIN};
        for (std::size_t s = 0; s <= steps; ++s) {
            const double t = steps == 0 ? 0 : static_cast<double>(s) / static_cast<double>(steps);
            const auto c = CellOf(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
            if (c == last)
                continue;
            last = c;
            for (long long dx = -spread; dx <= spread; ++dx)
                for (long long dy = -spread; dy <= spread; ++dy) {
                    auto& in = cells_[{c.first + dx, c.second + dy}];
                    if (in.empty() || in.back() != id)
                        in.push_back(id);
                }
        }
    }

    // Calls near(owner) for every segment that q lies within the reach
    // (and `wider`, up to a cell) of.
    template <class Near>
    void Visit(const Point& q, Near near, double wider = 0) const
    {
        wider = std::min(wider, cell_);
        const auto [cx, cy] = CellOf(q.x, q.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find({cx + dx, cy + dy});
                if (found == cells_.end())
                    continue;
                for (const std::size_t id : found->second) {
                    const Item& item = items_[id];
                    if (PointToSegment2(q, item.a, item.b) <= (item.reach + wider) * (item.reach + wider))
                        near(item.owner);
                }
            }
    }

private:
    std::pair<long long, long long> CellOf(double x, double y) const
    {
        return {std::llround(std::floor(x / cell_)), std::llround(std::floor(y / cell_))};
    }

    double cell_;
    std::vector<Item> items_;
    struct CellHash {
        std::size_t operator()(const std::pair<long long, long long>& c) const
        {
            return std::hash<long long>()(c.first * 0x9E3779B97F4A7C15LL ^ c.second);
        }
    };
    std::unordered_map<std::pair<long long, long long>, std::vector<std::size_t>, CellHash> cells_;
};

struct Loop {
    std::vector<Point> points;  // closed: the last is the first
    double length = 0;
};

std::string PointsText(const std::vector<Point>& points)
{
    std::string text;
    for (const Point& p : points)
        text += fmt::format(" ({:.4f} {:.4f})", p.x, p.y);
    return text;
}

// The closed edges of the part at height z, with the faults of their form.
std::vector<Loop> LoopsAt(const bvPolygonObject& part, double z, const std::function<void(const std::string&)>& fault)
{
    std::vector<Loop> loops;
    std::size_t open = 0, repeats = 0, still = 0;
    for (const PolygonEdge& edge : *part.GetEdges()) {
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
        std::map<std::pair<float, float>, int> seen;
        for (int i = 0; i < line.Size(); ++i) {
            loop.points.push_back(Point(line.At(i)));
            if (i + 1 == line.Size())
                break;
            const Pointf& a = line.At(i);
            const Pointf& b = line.At(i + 1);
            loop.length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            still += a == b ? 1 : 0;
            repeats += ++seen[{a.x, a.y}] == 2 ? 1 : 0;
        }
        loops.push_back(std::move(loop));
    }
    if (repeats > 0)
        fault(fmt::format("the loops at z {} pass {} points twice", z, repeats));
    if (still > 0)
        fault(fmt::format("the loops at z {} have {} steps of no length", z, still));
    if (open > 0)
        fault(fmt::format("{} open edges lie at z {}", open, z));
    return loops;
}

// A stretch of a ring between two points where rings touch (or the whole
// ring where it touches none). Which rings pass on at such a point is a
// choice (holes touching at a corner as holes of their own, or the plate
// between them as pieces of its own): the stretches are the same either way.
struct Stretch {
    std::size_t ring;
    std::vector<Point> points;
    double length = 0;
    std::vector<double> reach;  // each point's (CornerReach)
};

std::vector<Stretch> StretchesOf(const std::vector<Ring>& rings)
{
    std::map<std::pair<double, double>, int> met;
    for (const Ring& ring : rings)
        for (const Point& p : ring.points)
            ++met[{p.x, p.y}];
    std::vector<Stretch> stretches;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<Point>& points = rings[r].points;
        const std::vector<double> reach = CornerReach(rings[r]);
        const std::size_t n = points.size();
        std::size_t first = n;
        for (std::size_t i = 0; i < n && first == n; ++i)
            if (met[{points[i].x, points[i].y}] > 1)
                first = i;
        if (first == n) {
            Stretch whole{r, points, 0, reach};
            whole.points.push_back(points.front());
            whole.reach.push_back(reach.front());
            stretches.push_back(std::move(whole));
        } else {
            Stretch piece{r, {points[first]}, 0, {reach[first]}};
            for (std::size_t k = 1; k <= n; ++k) {
                const Point& p = points[(first + k) % n];
                piece.points.push_back(p);
                piece.reach.push_back(reach[(first + k) % n]);
                if (met[{p.x, p.y}] > 1) {
                    stretches.push_back(piece);
                    piece.points = {p};
                    piece.reach = {reach[(first + k) % n]};
                }
            }
        }
    }
    for (Stretch& s : stretches)
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
            s.length += std::hypot(s.points[i + 1].x - s.points[i].x, s.points[i + 1].y - s.points[i].y);
    return stretches;
}

// The simple rings a ring that passes points more than once is made of:
// the hole finder takes each closed edge for itself.
std::vector<std::vector<Point>> SimpleCycles(const std::vector<Point>& ring)
{
    std::vector<std::vector<Point>> cycles;
    std::vector<Point> stack;
    for (std::size_t k = 0; k <= ring.size(); ++k) {
        const Point& p = ring[k % ring.size()];
        const auto again =
            std::find_if(stack.begin(), stack.end(), [&p](const Point& q) { return q.x == p.x && q.y == p.y; });
        if (again == stack.end()) {
            stack.push_back(p);
            continue;
        }
        if (stack.end() - again >= 3)
            cycles.emplace_back(again, stack.end());
        stack.erase(again + 1, stack.end());
    }
    return cycles;
}

// What is wrong with the part, one line a fault; empty when it is its
// drawing. Every stretch of the region's boundary on a ring the weld keeps
// (no narrower than it) lies along one loop, top and bottom, and no loop
// strays from the boundary; each loop is as long as the stretches along it;
// the caps cover the region; the faces are within twice what the region
// whole needs; the holes found are the round inner rings.
std::string Faults(const std::shared_ptr<bvPolygonObject>& object, const std::vector<Ring>& rings,
                   const std::vector<Ring>& holeRings, const std::string& stage)
{
    const bvPolygonObject& part = *object;
    std::string faults;
    const auto fault = [&](const std::string& text) { faults += stage + ": " + text + "\n"; };
    std::size_t narrow = 0, points = 0;
    BoundingBox all;
    for (const Ring& ring : rings) {
        narrow += ring.clearance < kNarrowerThanTheWeld ? 1 : 0;
        points += ring.points.size();
        for (const Point& p : ring.points)
            all.Extend(p);
    }
    const bool debug = std::getenv("BRENVIK_RING_DEBUG") != nullptr;
    // Cells of about a corner each where the corners spread evenly.
    const double cell =
        std::max(2 * kOnRing, all.IsValid() ? std::sqrt((all.max.x - all.min.x) * (all.max.y - all.min.y) /
                                                        (static_cast<double>(points) + 1)) / 2
                                            : 1.0);
    const std::vector<Stretch> stretches = StretchesOf(rings);
    // The boundary, each corner's reach about it.
    SegmentCells boundary(cell);
    std::vector<double> reachOf(rings.size(), 0);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<Point>& p = rings[r].points;
        const std::vector<double> reach = CornerReach(rings[r]);
        for (std::size_t i = 0; i < p.size(); ++i) {
            boundary.Add(p[i], p[(i + 1) % p.size()], kOnRing, r);
            // Beyond an acute corner, along the way its edges diverge: within
            // the wedge it is the edges themselves.
            if (reach[i] > 0) {
                const Point& a = p[(i + p.size() - 1) % p.size()];
                const Point& b = p[(i + 1) % p.size()];
                const double la = std::hypot(a.x - p[i].x, a.y - p[i].y), lb = std::hypot(b.x - p[i].x, b.y - p[i].y);
                double dx = -((a.x - p[i].x) / la + (b.x - p[i].x) / lb), dy = -((a.y - p[i].y) / la + (b.y - p[i].y) / lb);
                const double d = std::hypot(dx, dy);
                if (d > 0) {
                    dx /= d;
                    dy /= d;
                    boundary.Add(p[i], Point(p[i].x + reach[i] * dx, p[i].y + reach[i] * dy, 0),
                                 kOnRing + kNarrowerThanTheWeld, r);
                }
            }
            reachOf[r] += reach[i];
        }
    }
    for (const double z : {kThickness, 0.0}) {
        const std::vector<Loop> loops = LoopsAt(part, z, fault);
        SegmentCells onLoops(cell);
        for (std::size_t l = 0; l < loops.size(); ++l)
            for (std::size_t i = 0; i + 1 < loops[l].points.size(); ++i)
                onLoops.Add(loops[l].points[i], loops[l].points[i + 1], kOnRing, l);
        // Each stretch along the one loop near the middle of each of its
        // edges; where several are (rings near one another), the one with
        // the most length not yet accounted for.
        std::vector<double> along(loops.size(), 0), slack(loops.size(), 0);
        std::vector<char> narrowAlong(loops.size(), 0);
        std::vector<std::vector<std::size_t>> candidates(stretches.size());
        std::size_t lost = 0, kept = 0;
        for (std::size_t k = 0; k < stretches.size(); ++k) {
            const Stretch& s = stretches[k];
            const bool keeps = rings[s.ring].clearance >= kNarrowerThanTheWeld;
            kept += keeps ? 1 : 0;
            std::vector<std::size_t>& common = candidates[k];
            bool first = true, judged = false;
            double longest = 0;
            for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
                longest = std::max(longest, std::hypot(s.points[i + 1].x - s.points[i].x, s.points[i + 1].y - s.points[i].y));
            for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
                const Point& a = s.points[i];
                const Point& b = s.points[i + 1];
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                // Short edges lie within the reach of their corners, where
                // the loop may run off them: their middles are looked at that
                // much wider, and cannot tell a stretch lost.
                if (length < std::min(longest, 4 * kOnRing))
                    continue;
                const double wider = std::max(s.reach[i], s.reach[i + 1]);
                const bool sure = length / 2 > wider + kOnRing;
                judged = judged || sure;
                std::vector<std::size_t> near;
                onLoops.Visit(
                    Point((a.x + b.x) / 2, (a.y + b.y) / 2, 0), [&near](std::size_t l) { near.push_back(l); },
                    sure ? 0.0 : wider);
                std::sort(near.begin(), near.end());
                near.erase(std::unique(near.begin(), near.end()), near.end());
                if (first)
                    common = near;
                else {
                    std::vector<std::size_t> both;
                    std::set_intersection(common.begin(), common.end(), near.begin(), near.end(), std::back_inserter(both));
                    common = std::move(both);
                }
                first = false;
            }
            if (common.empty() && keeps && judged) {
                ++lost;
                if (debug)
                    fault(fmt::format("ring {} clearance {} stretch of no loop:{}", s.ring, rings[s.ring].clearance,
                                      PointsText(s.points)));
            }
        }
        std::vector<std::size_t> order(stretches.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t u, std::size_t v) {
            return candidates[u].size() < candidates[v].size();
        });
        for (const std::size_t k : order) {
            if (candidates[k].empty())
                continue;
            const Stretch& s = stretches[k];
            const std::size_t l = *std::max_element(candidates[k].begin(), candidates[k].end(),
                                                    [&](std::size_t u, std::size_t v) {
                                                        return loops[u].length - along[u] < loops[v].length - along[v];
                                                    });
            along[l] += s.length;
            slack[l] += 2 * reachOf[s.ring] + 1e-4 * s.length;
            narrowAlong[l] |= rings[s.ring].clearance >= kNarrowerThanTheWeld ? 0 : 1;
        }
        if (lost > 0)
            fault(fmt::format("{} of {} stretches of the rings the weld keeps lie along no closed edge at z {}", lost,
                              kept, z));
        std::size_t astray = 0, unlike = 0;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            bool on = true, nearNarrow = false;
            for (const Point& q : loops[l].points) {
                bool near = false;
                boundary.Visit(q, [&](std::size_t r) {
                    near = true;
                    nearNarrow = nearNarrow || rings[r].clearance < kNarrowerThanTheWeld;
                });
                on = on && near;
            }
            if (!on) {
                ++astray;
                if (debug)
                    fault("astray loop:" + PointsText(loops[l].points));
            } else if (!narrowAlong[l] && !nearNarrow && std::fabs(loops[l].length - along[l]) > slack[l] + 4 * kOnRing) {
                ++unlike;
                if (debug)
                    fault(fmt::format("loop of length {} along stretches of {}:{}", loops[l].length, along[l],
                                      PointsText(loops[l].points)));
            }
        }
        if (astray > 0)
            fault(fmt::format("{} of {} closed edges at z {} stray from the region's boundary", astray, loops.size(), z));
        if (unlike > 0)
            fault(fmt::format("{} of {} closed edges at z {} are not as long as the boundary along them", unlike,
                              loops.size(), z));
    }
    // The caps cover the region; where the weld narrows rings it may take
    // up to its width along them.
    double region = 0, length = 0, narrowLength = 0, cap = 0;
    for (const Ring& ring : rings) {
        region += ring.area;
        length += ring.length;
        narrowLength += ring.clearance < kNarrowerThanTheWeld ? ring.length : 0;
    }
    for (const CFace2& f : part.Triangles())
        if (f.normal.z > 0.5)
            cap += ((double(f.v[1].x) - f.v[0].x) * (double(f.v[2].y) - f.v[0].y) -
                    (double(f.v[1].y) - f.v[0].y) * (double(f.v[2].x) - f.v[0].x)) / 2;
    if (std::fabs(cap - region) > 1e-6 * std::fabs(region) + kHalfGrid * length + kWeld * narrowLength)
        fault(fmt::format("the top cap covers {} of a region of {}", cap, region));
    // The region whole needs two faces a corner on the caps (and two a
    // ring) and two on the walls; cutting the caps into pieces adds points
    // where the cuts cross the rings, never more than as many again.
    std::size_t corners = 0;
    for (const Ring& ring : rings) {
        const std::size_t n = ring.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring.points[(i + n - 1) % n];
            const Point& p = ring.points[i];
            const Point& b = ring.points[(i + 1) % n];
            corners += (p.x - a.x) * (b.y - p.y) - (p.y - a.y) * (b.x - p.x) != 0 ? 1 : 0;
        }
    }
    const std::size_t whole = 4 * corners + 4 * rings.size();
    if (part.Triangles().size() > 2 * whole)
        fault(fmt::format("{} faces where the region whole needs {}", part.Triangles().size(), whole));
    // The holes found are the inner rings the hole finder takes for round:
    // those the weld narrows may be found or not.
    constexpr double kRound = 0.05;
    std::size_t round = 0, roundNarrow = 0;
    for (const Ring& ring : holeRings)
        for (const std::vector<Point>& cycle : SimpleCycles(ring.points)) {
            CPolylinef line;
            for (const Point& p : cycle)
                line.Add(Pointf(Point(p.x, p.y, kThickness)));
            line.Add(line.First());
            hole record;
            if (HoleFromLoop(record, line, kRound, 10))
                ++(ring.clearance < kNarrowerThanTheWeld ? roundNarrow : round);
        }
    std::vector<hole> holes;
    FindHoles(object, holes, kRound);
    if (debug)
        for (const hole& h : holes)
            std::puts(fmt::format("hole at {:.4f} {:.4f} diameter {:.4f}", h.p.x, h.p.y, h.diameter).c_str());
    if (holes.size() < round || holes.size() > round + roundNarrow)
        fault(fmt::format("{} holes found where the region has {} round inner rings ({} more narrower than the weld)",
                          holes.size(), round, roundNarrow));
    if (!faults.empty() && narrow > 0)
        fault(fmt::format("(the drawing has {} of {} rings narrower than the weld, held only by the area)", narrow,
                          rings.size()));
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
    std::shared_ptr<bvPolygonObject> part;
    try {
        part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
    } catch (const bv::Exception& e) {
        return "the part was refused: " + e.GetMessage() + "\n";
    }
    Move(outlines, move.dx, move.dy);
    std::vector<Ring> rings, holes;
    try {
        rings = drawing_region::OddRuleRings(outlines, kNarrowerThanTheWeld, &holes);
    } catch (const std::exception& e) {
        return std::string("the region could not be computed: ") + e.what() + "\n";
    }
    if (std::getenv("BRENVIK_RING_DEBUG"))
        for (const Ring& r : holes)
            std::puts(fmt::format("hole ring area {:.6f} clearance {:.6f}:{}", r.area, r.clearance, PointsText(r.points))
                          .c_str());
    if (std::getenv("BRENVIK_RING_DEBUG"))
        for (const Ring& r : rings)
            std::puts(fmt::format("ring area {:.6f} clearance {:.6f}:{}", r.area, r.clearance, PointsText(r.points))
                          .c_str());
    // Holes in every cell of the plate leave no region, and no part.
    if (!part)
        return rings.empty() ? "" : "no part was made\n";
    std::string faults = Faults(part, rings, holes, "as made");
    const auto read = Reopened(*part);
    faults += read ? Faults(read, rings, holes, "reopened") : "the saved part was not read\n";
    return faults;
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
        {"sunburst_of_3000_rays_on_a_hub_of_20", Sunburst(3000, 20, 30)},
        {"sunburst_of_4000_rays_on_a_hub_of_20", Sunburst(4000, 20, 30)},
        {"sunburst_of_3000_rays_half_the_pitch_wide_on_a_hub_of_20", Sunburst(3000, 20, 30, 0.5)},
        {"3000_spikes_leaning_45_touching_at_their_feet", SpikesTouchingAtTheirFeet(3000, 100, 20, 20)},
        // Rays whose points crowd every gap near the hub's middle: cut through it.
        {"sunburst_of_4000_rays_half_the_pitch_wide_on_a_hub_of_20", Sunburst(4000, 20, 30, 0.5)},
        {"sunburst_of_3000_rays_on_a_hub_of_5_turned_40", [] {
             auto o = Sunburst(3000, 5, 30);
             Turn(o, 40);
             return o;
         }()},
        {"sunburst_of_4000_rays_0.3_of_the_pitch_wide_on_a_hub_of_10", Sunburst(4000, 10, 30, 0.3)},
        {"3000_spikes_leaning_45_touching_at_their_feet_turned_117.3", [] {
             auto o = SpikesTouchingAtTheirFeet(3000, 100, 20, 20);
             Turn(o, 117.3);
             return o;
         }()},
        {"sunburst_of_4000_rays_0.64_of_the_pitch_wide_on_a_hub_of_11.3_turned_m157.7", [] {
             auto o = Sunburst(4000, 11.339, 34.36, 0.641);
             Turn(o, -157.73);
             return o;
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

// A plate with 32 holes far out and a mark of a millimetre at the origin: the
// plate is taken near the origin, where the mesh's floats keep its holes;
// the mark, left far out, is named with how far the floats keep it.
TEST(DrawingPartRings, AFarPlateWithAMarkAtTheOriginKeepsItsHoles)
{
    for (const double far : {2e4, 1e7, 1e8, 1e9}) {
        SCOPED_TRACE(far);
        std::vector<CPolyline> outlines{Rectangle(0, 0, 1, 1)};
        std::vector<CPolyline> plate{Rectangle(0, 0, 100, 50)};
        for (int k = 0; k < 32; ++k)
            plate.push_back(Circle(6 + 12 * (k % 8), 7 + 12 * (k / 8), 2, 32));
        Move(plate, far, far / 3);
        outlines.insert(outlines.end(), plate.begin(), plate.end());
        DrawingMove move;
        const auto part = MakeDrawingPart(outlines, kThickness, nullptr, &move);
        ASSERT_TRUE(part);
        EXPECT_TRUE(move.Moved());
        const BoundingBox box = part->GetBounds();
        EXPECT_LE(box.max.x, 1100.0);
        EXPECT_GE(box.min.x, -far);
        std::vector<hole> holes;
        FindHoles(part, holes, 0.05);
        EXPECT_EQ(holes.size(), 32u);
        // The mark lies as far from the plate as the plate from the origin.
        EXPECT_EQ(move.leftFar, std::hypot(far, far / 3) > kDrawingFarFromOrigin + 1000 ? 1u : 0u);
        if (move.leftFar > 0)
            EXPECT_GE(FloatStepAt(move.leftFarthest), FloatStepAt(far / 3) / 2);
        // The plate alone, where the move took it, is its drawing.
        Move(plate, move.dx, move.dy);
        EXPECT_EQ(PartFaults(plate), "");
    }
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

// Every family past the bound of a piece (combs, spikes leaning across and
// touching at their feet, gears, sunbursts; stars to 300 points and fans of
// crossing bars when asked for): one drawing of each here;
// BRENVIK_DRAWING_RING_BOUND asks for more of every family (and a first
// seed after a colon).
TEST(DrawingPartRings, EveryFamilyPastThePieceBound)
{
    std::size_t each = 1;
    unsigned long long first = 1;
    std::vector<int> families{1, 2, 8, 9, 10};
    if (const char* asked = std::getenv("BRENVIK_DRAWING_RING_BOUND")) {
        char* end = nullptr;
        each = std::strtoull(asked, &end, 10);
        if (end && *end == ':')
            first = std::strtoull(end + 1, nullptr, 10);
        families.insert(families.end(), {6, 11});
    }
    for (const int family : families)
        for (unsigned long long seed = first; seed < first + each; ++seed) {
            std::mt19937_64 random(seed * kDrawnFamilies + static_cast<unsigned long long>(family));
            const Drawing drawing = Draw(random, true, 301, family, true);
            if (std::getenv("BRENVIK_RING_DEBUG"))
                std::printf("family %d seed %llu: %s\n", family, seed, drawing.name.c_str());
            const std::string faults = PartFaults(drawing.outlines);
            EXPECT_TRUE(faults.empty()) << "family " << family << " seed " << seed << ", " << drawing.name << ":\n"
                                        << faults;
        }
}

}  // namespace drawing_part_rings
