// Outlines drawn closed that lines end on, cut where they do.

#include "JoinOpenPolylinesRings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "LineworkCourse.h"
#include "LineworkNodes.h"

namespace linework {
namespace {

// Where a line's end lands on a ring: after point `segment`, at fraction t.
struct Landing {
    std::size_t segment;
    double t;
    bool operator<(const Landing& o) const { return segment != o.segment ? segment < o.segment : t < o.t; }
};

void AddPoint(CPolyline& line, const Point& p)
{
    if (line.Empty() || !(line.Last() == p))
        line.Add(p);
}

// The ring from one landing round to the next, forwards.
CPolyline Around(const std::vector<Point>& ring, const Landing& from, const Landing& to)
{
    const std::size_t segments = ring.size() - 1;
    CPolyline line;
    AddPoint(line, AtFraction(ring[from.segment], ring[from.segment + 1], from.t));
    std::size_t s = from.segment;
    // Whole segments until the one the next landing is on (all the way round
    // when both are on one segment and the next lies behind).
    const bool wraps = to < from || !(from < to);
    for (std::size_t step = 0; step < segments + 1; ++step) {
        if (s == to.segment && (step > 0 || !wraps))
            break;
        AddPoint(line, ring[s + 1]);
        s = (s + 1) % segments;
    }
    AddPoint(line, AtFraction(ring[to.segment], ring[to.segment + 1], to.t));
    return line;
}

// Each segment from a to b looked at in steps of half a cell of the grid, or
// against every id where that would take more steps than there are ids:
// the work of the points.
template <class Look>
void AlongSegment(const LineworkCells& grid, std::size_t ids, const Point& a, const Point& b, Look look)
{
    const std::size_t steps = SampleSteps(std::sqrt(a.DistanceXYSquared(b)), grid.Size());
    if (steps > ids) {
        for (std::uint32_t k = 0; k < ids; ++k)
            look(k);
        return;
    }
    for (std::size_t k = 0; k <= steps; ++k)
        grid.Near(AtFraction(a, b, static_cast<double>(k) / static_cast<double>(steps)), 1, look);
}

std::vector<double> SegmentLengths(const std::vector<CPolyline>& lines)
{
    std::vector<double> lengths;
    for (const CPolyline& line : lines)
        for (std::size_t s = 0; s + 1 < line.points.size(); ++s)
            lengths.push_back(std::sqrt(line.points[s].DistanceXYSquared(line.points[s + 1])));
    return lengths;
}

// How many points a way is looked for over, at most: a ring or line of
// tinier steps than that runs the way they go together.
constexpr std::size_t kWayPoints = 64;

// The way from `from` to the first point of [it, end) at least `reach` from
// it (or the last of them short of it): a chord smaller than the tolerance,
// a rounded corner cut in one, tells nothing of where a line goes.
template <class It>
double WayOver(const Point& from, It it, It end, double reach)
{
    const Point* last = nullptr;
    for (std::size_t n = 0; it != end && n < kWayPoints; ++it, ++n) {
        if (it->x == from.x && it->y == from.y)
            continue;
        last = &*it;
        if (from.DistanceXYSquared(*it) >= reach * reach)
            break;
    }
    return last ? std::atan2(last->y - from.y, last->x - from.x) : 0.0;
}

// The points of a closed ring from index k on, forwards or back, round and
// round.
class RingWalk {
public:
    RingWalk(const std::vector<Point>& ring, std::size_t k, bool forward)
        : ring(&ring), k(k % (ring.size() - 1)), forward(forward)
    {
    }
    const Point& operator*() const { return (*ring)[k]; }
    const Point* operator->() const { return &(*ring)[k]; }
    RingWalk& operator++()
    {
        const std::size_t segments = ring->size() - 1;
        k = forward ? (k + 1) % segments : (k + segments - 1) % segments;
        return *this;
    }
    // Never ends: the walk is bounded by its count.
    bool operator!=(const RingWalk&) const { return true; }

private:
    const std::vector<Point>* ring;
    std::size_t k;
    bool forward;
};

// Whether a piece leaving a ring at fraction t of its segment s, the way
// given, leaves across the ring (a title block's row from its side, a mark
// from the frame) rather than along it (the same outline drawn again in
// pieces, or a copy a little apart, whose outlines drawn closed are told
// from them): more than half a right angle from the ring's way on both
// sides, each taken over the tolerance's reach.
bool LeavesAcross(const std::vector<Point>& ring, std::size_t s, double t, double way, double reach)
{
    const Point at = AtFraction(ring[s], ring[s + 1], t);
    auto across = [&](double along) { return std::fabs(std::sin(way - along)) > std::sqrt(0.5); };
    const RingWalk none(ring, 0, true);
    return across(WayOver(at, RingWalk(ring, s + 1, true), none, reach)) &&
           across(WayOver(at, RingWalk(ring, s, false), none, reach));
}

// The places a tolerance apart, in their order round the ring: ends that
// meet there (or an end near a corner, found from both its segments) land
// once.
std::vector<Landing> Places(const std::vector<Point>& ring, std::vector<Landing>& landings, double tol2)
{
    std::sort(landings.begin(), landings.end());
    std::vector<Landing> places;
    auto at = [&](const Landing& l) { return AtFraction(ring[l.segment], ring[l.segment + 1], l.t); };
    for (const Landing& l : landings)
        if (places.empty() || at(places.back()).DistanceXYSquared(at(l)) >= tol2)
            places.push_back(l);
    if (places.size() > 1 && at(places.front()).DistanceXYSquared(at(places.back())) < tol2)
        places.pop_back();
    return places;
}

}  // namespace

std::vector<std::pair<std::size_t, std::vector<CPolyline>>> CutRingsLinesEndOn(
    const std::vector<CPolyline>& closed, const std::vector<CPolyline>& pieces, double tolerance)
{
    std::vector<std::pair<std::size_t, std::vector<CPolyline>>> cut;
    // Each end with the way its piece leaves it.
    std::vector<Point> ends;
    std::vector<double> ways;
    for (const CPolyline& p : pieces)
        if (p.Size() >= 2 && !(p.First() == p.Last())) {
            ends.push_back(p.First());
            ways.push_back(WayOver(p.First(), p.points.begin(), p.points.end(), 2 * tolerance));
            ends.push_back(p.Last());
            ways.push_back(WayOver(p.Last(), p.points.rbegin(), p.points.rend(), 2 * tolerance));
        }
    if (ends.empty() || closed.empty() || !(tolerance > 0))
        return cut;
    const double tol2 = tolerance * tolerance;
    auto isRing = [](const CPolyline& ring) { return ring.Size() >= 4 && ring.First() == ring.Last(); };
    // Where the pieces' ends land on each ring.
    LineworkCells endGrid(CellSizeOf(SegmentLengths(closed), tolerance));
    for (std::uint32_t k = 0; k < ends.size(); ++k)
        endGrid.Add(ends[k], k);
    endGrid.Seal();
    std::vector<std::vector<Landing>> landings(closed.size());
    std::vector<std::size_t> lookedBy(ends.size(), SIZE_MAX);
    std::size_t segmentsSeen = 0;
    for (std::size_t r = 0; r < closed.size(); ++r) {
        if (!isRing(closed[r]))
            continue;
        const std::vector<Point>& ring = closed[r].points;
        for (std::size_t s = 0; s + 1 < ring.size(); ++s) {
            const std::size_t segment = ++segmentsSeen;
            AlongSegment(endGrid, ends.size(), ring[s], ring[s + 1], [&](std::uint32_t k) {
                if (lookedBy[k] == segment)
                    return;
                lookedBy[k] = segment;
                const double t = FractionAlong(ring[s], ring[s + 1], ends[k]);
                if (AtFraction(ring[s], ring[s + 1], t).DistanceXYSquared(ends[k]) < tol2 &&
                    LeavesAcross(ring, s, t, ways[k], 2 * tolerance))
                    landings[r].push_back({s, t});
            });
        }
    }
    // A ring two ends land on is line-work: it is cut there and at its
    // corners, as the same ring drawn as lines is (a title block's corner on
    // the frame's side cuts the frame there, and the walks straight on from
    // a node turn where the ring does).
    for (std::size_t r = 0; r < closed.size(); ++r) {
        const std::vector<Point>& ring = closed[r].points;
        if (Places(ring, landings[r], tol2).size() < 2)
            continue;
        for (std::size_t v = 0; v + 1 < ring.size(); ++v)
            landings[r].push_back({v, 0.0});
        const std::vector<Landing> places = Places(ring, landings[r], tol2);
        std::vector<CPolyline> runs;
        for (std::size_t k = 0; k < places.size(); ++k)
            runs.push_back(Around(ring, places[k], places[(k + 1) % places.size()]));
        cut.emplace_back(r, std::move(runs));
    }
    return cut;
}

}  // namespace linework
