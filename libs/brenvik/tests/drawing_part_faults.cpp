// What is wrong with a drawing's part, held against GEOS's region of the
// whole drawing (drawing_region_geos.h), an engine that shares no code or rule
// with the one the part is built with: on the top and on the bottom closed
// edges along the boundary of the drawing's odd-rule region, every stretch of
// it on one of them, none off it, each as long as the stretches along it, no
// point repeated; the caps cover the region; the holes found are its holes.
// Checked on the part as made and as read again from its saved form. Where
// the region is narrower than the mesh's weld the check says so, by the
// region's own measure.

#include "drawing_part_faults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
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
#include "drawing_region_geos.h"

// Named, so that the helpers here meet no other file's in a unity batch.
namespace drawing_part_faults {

using drawing_region::Ring;

// The mesh welds corners nearer than this into one.
constexpr double kWeld = 0.0025;
// Where outlines touch or cross, the part takes their points to a grid of
// 0.001 mm: a point moves by up to half its diagonal.
constexpr double kGridMove = 0.0005 * M_SQRT2;
// Where the caps' pieces are noded together, their points are taken to the
// weld's cells instead: the weld's own tolerance, a move of up to half a
// cell's diagonal.
constexpr double kCellMove = kWeld * M_SQRT2 / 2;
// How far a loop's point may lie from its ring: taken to the grid or to
// the weld's cells, then welded to a corner within the weld.
constexpr double kOnRing = kWeld + std::max(kGridMove, kCellMove);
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

// How far from each ring's corners the part's may lie: within the tip of
// an acute wedge narrower than the weld, where the wedge's two edges, taken
// to the grid and welded, may meet anywhere. A wedge is any acute gap
// between edges that meet at a point: a ring's acute corner, the notch of a
// ring's reflex corner, or the gap between rings that touch where outlines
// cross at a shallow angle. The reach is along each edge from its corner:
// [0] towards the corner before, [1] towards the one after.
using EdgeReach = std::array<double, 2>;
std::vector<std::vector<EdgeReach>> WedgeReach(const std::vector<Ring>& rings)
{
    struct Spoke {
        double angle, length;
        std::size_t ring, corner, side;
    };
    std::map<std::pair<double, double>, std::vector<Spoke>> spokes;
    std::vector<std::vector<EdgeReach>> reach(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<Point>& p = rings[r].points;
        const std::size_t n = p.size();
        reach[r].assign(n, EdgeReach{0, 0});
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t side = 0; side < 2; ++side) {
                const Point& q = p[side == 0 ? (i + n - 1) % n : (i + 1) % n];
                if (q.x != p[i].x || q.y != p[i].y)
                    spokes[{p[i].x, p[i].y}].push_back(
                        {std::atan2(q.y - p[i].y, q.x - p[i].x), std::hypot(q.x - p[i].x, q.y - p[i].y), r, i, side});
            }
    }
    for (auto& [at, around] : spokes) {
        std::sort(around.begin(), around.end(), [](const Spoke& u, const Spoke& v) { return u.angle < v.angle; });
        for (std::size_t k = 0; k < around.size(); ++k) {
            const Spoke& u = around[k];
            const Spoke& v = around[(k + 1) % around.size()];
            double gap = v.angle - u.angle;
            if (k + 1 == around.size())
                gap += 2 * M_PI;
            if (!(gap > 0 && gap < M_PI / 2))
                continue;
            const double tip = std::min(kNarrowerThanTheWeld / (2 * std::tan(gap / 2)), std::max(u.length, v.length));
            for (const Spoke& s : {u, v})
                reach[s.ring][s.corner][s.side] = std::max(reach[s.ring][s.corner][s.side], tip);
        }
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

// Segments, each with how near a point must come to count as on it, in
// GEOS's tree of boxes, to ask which lie near a point: a grid of even cells
// holds thousands of segments a cell where a drawing's edges crowd (the
// middle of a star of hundreds of points), a tree a few whatever the crowd.
class SegmentCells {
public:
    struct Item {
        Point a, b;
        double reach;
        std::size_t owner;
    };

    // `cell` bounds how much wider Visit looks.
    explicit SegmentCells(double cell) : cell_(cell), geos_(GEOS_init_r()), tree_(GEOSSTRtree_create_r(geos_, 10)) {}
    ~SegmentCells()
    {
        GEOSSTRtree_destroy_r(geos_, tree_);
        GEOS_finish_r(geos_);
    }
    SegmentCells(const SegmentCells&) = delete;
    SegmentCells& operator=(const SegmentCells&) = delete;

    // Every Add comes before the first Visit: the tree is built then.
    void Add(const Point& a, const Point& b, double reach, std::size_t owner)
    {
        items_.push_back({a, b, reach, owner});
        // The tree keeps the box's bounds, not the box.
        GEOSGeometry* box = GEOSGeom_createRectangle_r(geos_, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                                                       std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
        if (!box)
            throw std::runtime_error("GEOS could not make a segment's box");
        GEOSSTRtree_insert_r(geos_, tree_, box, reinterpret_cast<void*>(items_.size() - 1));
        GEOSGeom_destroy_r(geos_, box);
    }

    // Calls near(owner) for every segment that q lies within the reach
    // (and `wider`, up to a cell) of.
    template <class Near>
    void Visit(const Point& q, Near near, double wider = 0) const
    {
        if (items_.empty())
            return;
        wider = std::min(wider, cell_);
        // A box of some width about the point: the tree finds boxes that
        // meet it, and the distance alone decides.
        const double half = wider + kOnRing;
        GEOSGeometry* around = GEOSGeom_createRectangle_r(geos_, q.x - half, q.y - half, q.x + half, q.y + half);
        if (!around)
            throw std::runtime_error("GEOS could not make a point's box");
        struct Query {
            const SegmentCells* self;
            const Point* q;
            double wider;
            Near* near;
        } query{this, &q, wider, &near};
        GEOSSTRtree_query_r(
            geos_, tree_, around,
            [](void* id, void* data) {
                const Query& asked = *static_cast<Query*>(data);
                const Item& item = asked.self->items_[reinterpret_cast<std::size_t>(id)];
                const double within = item.reach + asked.wider;
                if (PointToSegment2(*asked.q, item.a, item.b) <= within * within)
                    (*asked.near)(item.owner);
            },
            &query);
        GEOSGeom_destroy_r(geos_, around);
    }

private:
    double cell_;
    GEOSContextHandle_t geos_;
    GEOSSTRtree* tree_;
    std::vector<Item> items_;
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

// Adds to `cells` the tips of the wedges along their edges, as far as
// each edge's reach from its corner: within such a tip the part's edges
// may lie anywhere between the drawing's.
void AddWedgeTips(SegmentCells& cells, const std::vector<Point>& p, const std::vector<EdgeReach>& reach,
                  std::size_t owner)
{
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t side = 0; side < 2; ++side)
            if (reach[i][side] > 0) {
                const Point& q = p[side == 0 ? (i + n - 1) % n : (i + 1) % n];
                const double t = std::min(1.0, reach[i][side] / std::hypot(q.x - p[i].x, q.y - p[i].y));
                cells.Add(p[i], Point(p[i].x + t * (q.x - p[i].x), p[i].y + t * (q.y - p[i].y), 0),
                          kOnRing + kNarrowerThanTheWeld, owner);
            }
}

// A stretch of a ring between two points where rings touch (or the whole
// ring where it touches none). Which rings pass on at such a point is a
// choice (holes touching at a corner as holes of their own, or the plate
// between them as pieces of its own): the stretches are the same either way.
struct Stretch {
    std::size_t ring;
    std::vector<Point> points;
    double length = 0;
    std::vector<double> reach;  // each point's (CornerReach, WedgeReach)
};

std::vector<Stretch> StretchesOf(const std::vector<Ring>& rings)
{
    std::map<std::pair<double, double>, int> met;
    for (const Ring& ring : rings)
        for (const Point& p : ring.points)
            ++met[{p.x, p.y}];
    std::vector<Stretch> stretches;
    const std::vector<std::vector<EdgeReach>> wedges = WedgeReach(rings);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<Point>& points = rings[r].points;
        std::vector<double> reach = CornerReach(rings[r]);
        for (std::size_t i = 0; i < reach.size(); ++i)
            reach[i] = std::max({reach[i], wedges[r][i][0], wedges[r][i][1]});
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
// strays from the boundary; each loop is as long as the stretches along it
// (but where it lies all along parts narrower than the weld, the tips of
// shallow wedges where the weld's cells may pinch off a sliver); the caps
// cover the region; the faces are within twice what the region whole
// needs; the holes found are the round inner rings.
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
    // The parts of the drawing narrower than the weld: the rings that come
    // that near themselves or others, and the tips of acute wedges.
    SegmentCells thin(cell);
    std::vector<double> reachOf(rings.size(), 0);
    const std::vector<std::vector<EdgeReach>> wedges = WedgeReach(rings);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::vector<Point>& p = rings[r].points;
        const std::vector<double> reach = CornerReach(rings[r]);
        AddWedgeTips(boundary, p, wedges[r], r);
        AddWedgeTips(thin, p, wedges[r], r);
        if (rings[r].clearance < kNarrowerThanTheWeld)
            for (std::size_t i = 0; i < p.size(); ++i)
                thin.Add(p[i], p[(i + 1) % p.size()], kOnRing, r);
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
            reachOf[r] += std::max({reach[i], wedges[r][i][0], wedges[r][i][1]});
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
            bool on = true, nearNarrow = false, alongThin = true;
            for (const Point& q : loops[l].points) {
                bool near = false, thinHere = false;
                boundary.Visit(q, [&](std::size_t r) {
                    near = true;
                    nearNarrow = nearNarrow || rings[r].clearance < kNarrowerThanTheWeld;
                });
                thin.Visit(q, [&thinHere](std::size_t) { thinHere = true; });
                on = on && near;
                alongThin = alongThin && thinHere;
            }
            if (!on) {
                ++astray;
                if (debug) {
                    fault("astray loop:" + PointsText(loops[l].points));
                    for (const Point& q : loops[l].points)
                        for (const double wider : {0.0, 0.001, 0.002, 0.004}) {
                            bool near = false;
                            boundary.Visit(q, [&near](std::size_t) { near = true; }, wider);
                            if (near) {
                                fault(fmt::format("  ({:.4f} {:.4f}) within {} more", q.x, q.y, wider));
                                break;
                            }
                        }
                }
            } else if (!narrowAlong[l] && !nearNarrow && !alongThin &&
                       std::fabs(loops[l].length - along[l]) > slack[l] + 4 * kOnRing) {
                ++unlike;
                if (debug) {
                    fault(fmt::format("loop of length {} along stretches of {}:{}", loops[l].length, along[l],
                                      PointsText(loops[l].points)));
                    std::vector<std::size_t> near;
                    for (const Point& q : loops[l].points)
                        boundary.Visit(q, [&near](std::size_t r) { near.push_back(r); });
                    std::sort(near.begin(), near.end());
                    near.erase(std::unique(near.begin(), near.end()), near.end());
                    for (const std::size_t r : near)
                        fault(fmt::format("  near ring {} clearance {}:{}", r, rings[r].clearance,
                                          rings[r].points.size() < 40 ? PointsText(rings[r].points) : std::string(" ...")));
                }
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
    std::size_t round = 0, roundNarrow = 0, roundWithMorePoints = 0;
    std::vector<hole> roundRings;
    std::vector<char> roundAndWide;  // of the round rings, those the weld keeps: each must be found
    for (const Ring& ring : holeRings)
        for (const std::vector<Point>& cycle : SimpleCycles(ring.points)) {
            CPolylinef line;
            for (const Point& p : cycle)
                line.Add(Pointf(Point(p.x, p.y, kThickness)));
            line.Add(line.First());
            hole record;
            if (HoleFromLoop(record, line, kRound, 10)) {
                ++(ring.clearance < kNarrowerThanTheWeld ? roundNarrow : round);
                roundRings.push_back(record);
                roundAndWide.push_back(ring.clearance >= kNarrowerThanTheWeld ? 1 : 0);
            } else if (HoleFromLoop(record, line, kRound + 2 * kOnRing, 3)) {
                // Too few corners to be round as drawn, but round enough
                // that the points the part adds along its sides (where the
                // caps are cut, where other rings touch) may make it so; or
                // round but for less than the part's points may move by (a
                // wider tolerance only loosens the test).
                ++roundWithMorePoints;
                roundRings.push_back(record);
                roundAndWide.push_back(0);
            }
        }
    std::vector<hole> holes;
    FindHoles(object, holes, kRound);
    if (debug)
        for (const hole& h : holes)
            std::puts(fmt::format("hole at {:.4f} {:.4f} diameter {:.4f}", h.p.x, h.p.y, h.diameter).c_str());
    // A hole found at a round ring lies where the finder would merge the
    // two (centre and diameter within its tolerance), and those are counted
    // against the round rings. Where parts narrower than the weld crowd
    // (the middles of dense stars and fans: thousands of slivers, specks of
    // holes and acute tips), the weld closes them about small cells the
    // finder may take for round: a hole found at no round ring is the
    // drawing's own only where its loops lie all along such parts.
    const auto mergesWith = [](const hole& a, const hole& b) {
        return std::hypot(a.p.x - b.p.x, a.p.y - b.p.y) <= kRound && std::fabs(a.diameter - b.diameter) <= kRound;
    };
    std::vector<char> atARing(holes.size(), 0);
    std::size_t atRound = 0, alongNarrow = 0, missed = 0;
    for (std::size_t k = 0; k < holes.size(); ++k) {
        atARing[k] = std::any_of(roundRings.begin(), roundRings.end(),
                                 [&](const hole& ring) { return mergesWith(holes[k], ring); });
        atRound += atARing[k];
    }
    for (std::size_t r = 0; r < roundRings.size(); ++r)
        missed += roundAndWide[r] && std::none_of(holes.begin(), holes.end(), [&](const hole& h) {
                      return mergesWith(h, roundRings[r]);
                  });
    for (std::size_t k = 0; k < holes.size(); ++k) {
        const hole& h = holes[k];
        bool narrowAll = !atARing[k] && !h.profiles.empty();
        for (const CPolylinef& loop : h.profiles)
            for (const Pointf& q : loop.points) {
                if (!narrowAll)
                    break;
                bool nearNarrow = false;
                thin.Visit(Point(q.x, q.y, 0), [&nearNarrow](std::size_t) { nearNarrow = true; });
                narrowAll = nearNarrow;
            }
        if (debug && !atARing[k] && !narrowAll) {
            std::vector<Point> loop;
            for (const Pointf& q : h.profiles.front().points)
                loop.push_back(Point(q));
            std::puts(fmt::format("hole at {:.4f} {:.4f} diameter {:.4f} at no round ring nor along the parts "
                                  "narrower than the weld:{}",
                                  h.p.x, h.p.y, h.diameter, PointsText(loop))
                          .c_str());
        }
        alongNarrow += narrowAll ? 1 : 0;
    }
    const std::size_t astrayHoles = holes.size() - atRound - alongNarrow;
    if (holes.size() < round || missed > 0 || atRound > round + roundNarrow + roundWithMorePoints ||
        astrayHoles > 0)
        fault(fmt::format("{} holes found ({} at none of the round rings nor along the parts narrower than the weld) "
                          "where the region has {} round inner rings, {} of them with no hole found ({} more "
                          "narrower than the weld, {} more round with more points or within the rounding)",
                          holes.size(), astrayHoles, round, missed, roundNarrow, roundWithMorePoints));
    if (!faults.empty() && narrow > 0)
        fault(fmt::format("(the drawing has {} of {} rings narrower than the weld, held only by the area)", narrow,
                          rings.size()));
    return faults;
}

// The part as its job holds it once saved and opened again; null, with
// what failed in `fault`, when it could not be.
std::shared_ptr<bvPolygonObject> Reopened(bvPolygonObject& part, std::string& fault)
{
    json_value written;
    if (!JsonArchive(written, 0, part)) {
        fault = "the part was not saved\n";
        return nullptr;
    }
    std::string text;
    written.Write(text);
    json_value parsed;
    if (!parsed.Parse(text)) {
        fault = "the saved part is not JSON\n";
        return nullptr;
    }
    std::shared_ptr<bvPolygonObject> read;
    if (!JsonArchive(parsed, 1, read) || !read) {
        fault = "the saved part was not read\n";
        return nullptr;
    }
    return read;
}

// Every fault of the part against the drawing of these outlines (where the
// part lies), as given and as reopened.
std::string FaultsAgainst(const std::shared_ptr<bvPolygonObject>& part, const std::vector<CPolyline>& outlines)
{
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
    std::string unread;
    const auto read = Reopened(*part, unread);
    faults += read ? Faults(read, rings, holes, "reopened") : unread;
    return faults;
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
    drawing_families::Move(outlines, move.dx, move.dy);
    return FaultsAgainst(part, outlines);
}

}  // namespace drawing_part_faults
