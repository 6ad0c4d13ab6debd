#include "bv/ExtrudePolygons.h"
#include "bv/ExtrusionLoad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fmt/format.h>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "bv/DrawingMemory.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/Tessellator.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "RingEdgeTree.h"
#include "bv/PollEvery.h"
#include "RingNesting.h"
#include "RingTouches.h"
#include "CapPieces.h"
#include "CapSlivers.h"
#include "SweepFrame.h"

namespace {

using bv::extrusion_detail::RingEdge;

// Loops over the outlines' points look at the Cancel every so many points.
constexpr std::size_t kPointsPerPoll = std::size_t(1) << 16;

double EdgeSide(const Point& a, const Point& b, const Point& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

enum class Contact { kNone, kTouch, kCross };

// Two edges cross when each passes from one side of the other to the other
// side; they touch when an end of one lies on the other (shared and
// overlapping edges included) without that, or within the grid's reach of
// it away from its ends: such ends go to `touches` when given.
Contact EdgeContact(const RingEdge& e, const RingEdge& f, std::vector<bv::extrusion_detail::RingTouch>* touches)
{
    const double d1 = EdgeSide(e.a, e.b, f.a), d2 = EdgeSide(e.a, e.b, f.b);
    const double d3 = EdgeSide(f.a, f.b, e.a), d4 = EdgeSide(f.a, f.b, e.b);
    // The sides tell first, for the few pairs so near, whether an end is
    // within the reach of the other edge's line.
    using bv::extrusion_detail::kTouchReach;
    const double reach2 = kTouchReach * kTouchReach;
    const double eLength2 = (e.b.x - e.a.x) * (e.b.x - e.a.x) + (e.b.y - e.a.y) * (e.b.y - e.a.y);
    const double fLength2 = (f.b.x - f.a.x) * (f.b.x - f.a.x) + (f.b.y - f.a.y) * (f.b.y - f.a.y);
    bool touched = false;
    const auto touch = [&](const RingEdge& edge, double side, double length2, const Point& p) {
        if (side * side < reach2 * length2 && bv::extrusion_detail::TouchesEdge(edge.a, edge.b, p)) {
            touched = true;
            if (touches)
                touches->push_back({edge.ring, edge.index, p});
        }
    };
    touch(e, d1, eLength2, f.a);
    touch(e, d2, eLength2, f.b);
    touch(f, d3, fLength2, e.a);
    touch(f, d4, fLength2, e.b);
    if (touched)
        return Contact::kTouch;
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return Contact::kCross;
    const auto within = [](const Point& a, const Point& b, const Point& p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    };
    if ((d1 == 0 && within(e.a, e.b, f.a)) || (d2 == 0 && within(e.a, e.b, f.b)) ||
        (d3 == 0 && within(f.a, f.b, e.a)) || (d4 == 0 && within(f.a, f.b, e.b)))
        return Contact::kTouch;
    return Contact::kNone;
}

// Neighbours in one ring share a point by construction; that is no crossing.
bool RingNeighbours(const RingEdge& e, const RingEdge& f)
{
    if (e.ring != f.ring)
        return false;
    const std::uint32_t n = e.ringSize;
    return (e.index + 1) % n == f.index || (f.index + 1) % n == e.index;
}

}  // namespace

double ExtrusionBytes(const ExtrusionLoad& load)
{
    return static_cast<double>(load.outlines) * bv::kExtrusionBytesPerOutline +
           static_cast<double>(load.points + load.cutPoints) * bv::ExtrusionBytesPerPoint(load.points + load.cutPoints) +
           static_cast<double>(load.crossings) * bv::kExtrusionBytesPerCrossing;
}

namespace {

// The pairs of edges whose boxes overlap are looked at one by one, and edges
// leaning far across the axes (spikes or teeth at 45 degrees, packed side by
// side) have boxes overlapping thousands of others they never come near: the
// pairs grow with the square of the edges. Turned along the direction most of
// their length runs, their boxes are thin and overlap their neighbours' alone.
// The edges' boxes filed in that frame, where the boxes' summed area there is
// a small share of what it is in the drawing's own; nothing where it is not
// (edges every way alike, a sunburst, gain nothing by a turn). Two edges that
// meet, or come within the reach of a touch, do so in any frame: their boxes,
// widened by the reach and the turn's rounding, overlap in this one too.
std::optional<bv::extrusion_detail::EdgeBoxTree> TreeAlongTheEdges(const std::vector<RingEdge>& edges,
                                                                   const std::shared_ptr<bv::progress>& progress)
{
    const bv::extrusion_detail::SweepFrame frame = bv::extrusion_detail::DominantFrameOf(
        edges.size(), [&edges](std::size_t i) { return std::pair{edges[i].b.x - edges[i].a.x, edges[i].b.y - edges[i].a.y}; });
    if (!frame.Turned())
        return std::nullopt;
    using bv::extrusion_detail::kTouchReach;
    const auto along = [&frame](const Point& p) { return frame.dx * p.x + frame.dy * p.y; };
    const auto across = [&frame](const Point& p) { return frame.Across(p.x, p.y); };
    // The turn rounds each coordinate by a few units of the last place of
    // the point's size.
    const auto reach = [](const Point& a, const Point& b) {
        return kTouchReach + 8 * std::numeric_limits<double>::epsilon() *
                                 std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    };
    const auto boxOf = [&](std::size_t i, bool turn) {
        const Point &a = edges[i].a, &b = edges[i].b;
        const double r = reach(a, b);
        const double u0 = turn ? across(a) : a.x, u1 = turn ? across(b) : b.x;
        const double v0 = turn ? along(a) : a.y, v1 = turn ? along(b) : b.y;
        return bv::extrusion_detail::EdgeBox{std::min(u0, u1) - r, std::min(v0, v1) - r, std::max(u0, u1) + r,
                                             std::max(v0, v1) + r};
    };
    // Below this share the turn is worth a second tree.
    constexpr double kBoxAreaWorthTurning = 0.125;
    double drawn = 0, turnedArea = 0;
    bv::detail::PollEvery every([&progress] { if (progress) progress->CheckCancel(); }, kPointsPerPoll);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        every.Done(1);
        const auto area = [](const bv::extrusion_detail::EdgeBox& box) {
            return (box.x1 - box.x0) * (box.y1 - box.y0);
        };
        drawn += area(boxOf(i, false));
        turnedArea += area(boxOf(i, true));
    }
    if (!(turnedArea < kBoxAreaWorthTurning * drawn))
        return std::nullopt;
    return bv::extrusion_detail::EdgeBoxTree(
        edges.size(), [&boxOf](std::size_t i) { return boxOf(i, true); },
        [&progress] {
            if (progress)
                progress->CheckCancel();
        });
}

// Counts the crossings and contacts of the filed edges into the load: each
// pair whose boxes overlap is looked at once, so edges that share a stretch
// or a corner cost no more than edges that cross. The points of edges that
// touch others within the grid's reach go to `touches` when given.
ExtrusionLoad CountContacts(ExtrusionLoad load, const bv::extrusion_detail::FiledRings& filing,
                            const std::shared_ptr<bv::progress>& progress,
                            std::vector<bv::extrusion_detail::RingTouch>* touches = nullptr)
{
    const auto& edges = filing.edges;
    const std::optional<bv::extrusion_detail::EdgeBoxTree> turned = TreeAlongTheEdges(edges, progress);
    const bv::extrusion_detail::EdgeBoxTree& tree = turned ? *turned : filing.tree;
    // Every so many nodes and pairs looked at, the cancel is looked at and the
    // need so far weighed, and counting stops once this computer cannot hold
    // it: the counts are then scaled to the whole.
    constexpr std::size_t kLooksPerLook = std::size_t(1) << 20;
    std::size_t looked = 0, nextLook = kLooksPerLook;
    const std::size_t size = tree.Size();
    for (std::size_t place = 0; place < size; ++place) {
        if (looked >= nextLook) {
            nextLook = looked + kLooksPerLook;
            if (progress)
                progress->CheckCancel();
            if (!bv::HoldsMemory(ExtrusionBytes(load))) {
                // A pair is found from the earlier of its two edges: after a
                // share s of the edges, about 1 - (1 - s)^2 of the pairs.
                const double left = 1.0 - static_cast<double>(place) / static_cast<double>(size);
                const double share = 1.0 / std::max(1.0 - left * left, 1e-9);
                load.crossings = static_cast<std::size_t>(static_cast<double>(load.crossings) * share);
                load.contacts = static_cast<std::size_t>(static_cast<double>(load.contacts) * share);
                load.estimated = true;
                return load;
            }
        }
        const RingEdge& e = edges[tree.ItemAt(place)];
        looked += 1 + tree.OverlappingAfter(place, [&](std::size_t other) {
            const RingEdge& f = edges[tree.ItemAt(other)];
            if (RingNeighbours(e, f))
                return;
            const Contact contact = EdgeContact(e, f, touches);
            if (contact != Contact::kNone)
                ++(contact == Contact::kCross ? load.crossings : load.contacts);
        });
    }
    return load;
}

}  // namespace

ExtrusionLoad MeasureExtrusion(const std::vector<std::vector<Point>>& rings,
                               const std::shared_ptr<bv::progress>& progress)
{
    ExtrusionLoad load;
    load.outlines = rings.size();
    for (const auto& ring : rings)
        load.points += ring.size();
    // Where a point is no number there is nothing to measure in; the
    // tessellator clamps such points.
    const auto filing = bv::extrusion_detail::FileRings(rings, [&progress] {
        if (progress)
            progress->CheckCancel();
    });
    return filing ? CountContacts(load, *filing, progress) : load;
}

namespace {

CFace2 OrientedFace(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    CFace2 f(a, b, c, normal);
    f.FixOrder();
    return f;
}

// Ends the polygon and turns its triangles counter-clockwise seen from +Z.
// The tessellator gives all triangles of a polygon one turn, so they are
// turned together by the sign of their summed area: a sliver of no area,
// where corners line up, keeps the turn of its neighbours, which its own
// area (zero, or of either sign once rounded) cannot tell.
void EndPolygonFacingUp(Tessellator& tess)
{
    const std::size_t from = tess.triangles.size();
    tess.EndPolygon();
    double area = 0;
    for (std::size_t i = from; i < tess.triangles.size(); ++i) {
        const PointTriangle& t = tess.triangles[i];
        area += (t.vertex1.x - t.vertex0.x) * (t.vertex2.y - t.vertex0.y) -
                (t.vertex1.y - t.vertex0.y) * (t.vertex2.x - t.vertex0.x);
    }
    if (area < 0)
        for (std::size_t i = from; i < tess.triangles.size(); ++i) {
            std::swap(tess.triangles[i].vertex1, tess.triangles[i].vertex2);
            // The edges turn with it: 0-1, 1-2, 2-0 become 0-2, 2-1, 1-0.
            if (i - from < tess.polygonBoundary.size()) {
                unsigned char& bits = tess.polygonBoundary[i - from];
                bits = static_cast<unsigned char>((bits >> 2 & 1) | (bits & 2) | (bits & 1) << 2);
            }
        }
}

struct RingBox {
    double low[2], high[2];
};

// Splits the rings at every line across one axis that no ring's box crosses.
std::vector<std::vector<std::size_t>> SplitAtGaps(std::vector<std::size_t> group, const std::vector<RingBox>& boxes,
                                                  int axis)
{
    std::sort(group.begin(), group.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].low[axis] < boxes[b].low[axis]; });
    std::vector<std::vector<std::size_t>> parts(1);
    double reach = -HUGE_VAL;
    for (std::size_t ring : group) {
        if (!parts.back().empty() && boxes[ring].low[axis] > reach)
            parts.emplace_back();
        parts.back().push_back(ring);
        reach = std::max(reach, boxes[ring].high[axis]);
    }
    return parts;
}

// Groups of rings that lie apart: between two groups runs a line no ring
// crosses, so no ring of one encloses any point of another, and each group is
// tessellated as a polygon of its own with the same caps as all together. The
// tessellator's time grows with the rings it starts times the edges it has
// open, so a drawing of many separate shapes is far quicker taken apart.
std::vector<std::vector<std::size_t>> SeparateRingGroups(const std::vector<std::vector<Point>>& rings)
{
    std::vector<RingBox> boxes(rings.size());
    std::vector<std::size_t> all;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        if (rings[r].empty())
            continue;
        RingBox& box = boxes[r];
        box = {{HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL}};
        for (const Point& p : rings[r]) {
            box.low[0] = std::min(box.low[0], p.x);
            box.low[1] = std::min(box.low[1], p.y);
            box.high[0] = std::max(box.high[0], p.x);
            box.high[1] = std::max(box.high[1], p.y);
        }
        all.push_back(r);
    }
    // Split along x, each part along y, each of those along x again, until no
    // part splits; the depth is bounded so that a staircase of shapes cannot
    // make the sorting quadratic.
    struct Pending {
        std::vector<std::size_t> group;
        int axis = 0;
        int depth = 0;
        bool otherAxisSplitNothing = false;
    };
    constexpr int kMostSplits = 24;
    std::vector<std::vector<std::size_t>> groups;
    std::vector<Pending> pending;
    if (!all.empty())
        pending.push_back({std::move(all), 0, 0, false});
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        if (next.group.size() < 2 || next.depth >= kMostSplits) {
            groups.push_back(std::move(next.group));
            continue;
        }
        auto parts = SplitAtGaps(std::move(next.group), boxes, next.axis);
        if (parts.size() == 1 && next.otherAxisSplitNothing) {
            groups.push_back(std::move(parts[0]));
            continue;
        }
        const bool splitNothing = parts.size() == 1;
        for (auto& part : parts)
            pending.push_back({std::move(part), 1 - next.axis, next.depth + 1, splitNothing});
    }
    // The input order within and between groups, so that the result does not
    // depend on how the splitting went.
    for (auto& group : groups)
        std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

// No call of the tessellator is given more edges than this, or twice as many
// where its sweep stays within its bound in the cheapest frame: its sweep looks
// for the place of every point where no edge arrives among all the edges its
// line crosses, one by one, so that its time grows with the square of the
// edges where they stack up (slots side by side, a spiral band: 12,000 slots
// took it 44 s in one call, 3,000 under a second, 500 a hundredth). A piece
// of this many takes it some hundredths of a second at worst, so that a
// Cancel, looked at between pieces, is answered at once. A group that every
// cut crosses by the thousand (spikes leaning far across) stays whole past
// the growth budget; GLU calls none of the callbacks before its sweep is
// done, so its one call is bounded by its sweep's cost instead, in a frame
// turned along the spikes (kMostSweepCost).
constexpr std::size_t kPieceEdges = 2048;
// Cutting stops once the pieces hold this many times the edges they were cut
// from (rings about one middle give every cut edges to share).
constexpr std::size_t kPieceGrowth = 16;
// Cuts keep this far (0.01 mm, four times the welding tolerance) from every
// point, or they would leave slivers the welding folds.
constexpr double kCutClearance = 0.01;

using WallEdge = std::pair<Point, Point>;

// A piece of the most edges given to one call is never refused for its sweep.
static_assert(kPieceEdges * (kPieceEdges + 1) <= bv::extrusion_detail::kMostSweepCost);

// A piece no cut divides and no frame sweeps cheaply (edges packed side by
// side and crossed by the thousand whichever way the sweep runs) is refused
// before the tessellator is given any piece: its one call could run for many
// seconds, or minutes, and answer no Cancel.
[[noreturn]] void RefuseSweep(const std::vector<bv::extrusion_detail::CapEdge>& piece)
{
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const auto& e : piece) {
        low[0] = std::min({low[0], e.ax, e.bx});
        low[1] = std::min({low[1], e.ay, e.by});
        high[0] = std::max({high[0], e.ax, e.bx});
        high[1] = std::max({high[1], e.ay, e.by});
    }
    throw bv::Exception(fmt::format(
        "The part's caps could not be made: within {:.3f} x {:.3f} mm about ({:.3f}, {:.3f}) the drawing has {} edges "
        "packed so closely across one another that no cut divides them, and filling them in one go could not be "
        "stopped by Cancel.",
        high[0] - low[0], high[1] - low[1], (low[0] + high[0]) / 2, (low[1] + high[1]) / 2, piece.size()));
}

// The frame a piece is tessellated in, a piece no frame sweeps within the
// bound refused.
bv::extrusion_detail::ChosenSweep SweepOf(const std::vector<bv::extrusion_detail::CapEdge>& piece,
                                          std::uint64_t& mostSweepCost)
{
    const auto sweep = bv::extrusion_detail::ChooseSweep(piece, bv::extrusion_detail::kMostSweepCost);
    if (sweep.cost > bv::extrusion_detail::kMostSweepCost)
        RefuseSweep(piece);
    mostSweepCost = std::max(mostSweepCost, sweep.cost);
    return sweep;
}

// A closed contour split where it passes a point again into loops that pass
// each of their points once: the odd rule fills the same region with them.
std::vector<std::vector<Point>> LoopsOfContour(const std::vector<Point>& contour)
{
    // Most contours pass no point twice: a sort tells, far quicker than the
    // map the splitting keeps.
    std::vector<std::pair<double, double>> sorted;
    sorted.reserve(contour.size());
    for (const Point& p : contour)
        sorted.emplace_back(p.x, p.y);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return {contour};
    sorted = {};
    std::vector<std::vector<Point>> loops;
    std::vector<Point> open;
    std::map<std::pair<double, double>, std::size_t> placeOf;  // where in `open`
    open.reserve(contour.size());
    for (const Point& p : contour) {
        const auto [at, added] = placeOf.try_emplace({p.x, p.y}, open.size());
        if (added) {
            open.push_back(p);
            continue;
        }
        // The stretch since the point was last passed closes a loop.
        const std::size_t from = at->second;
        if (open.size() - from >= 3)
            loops.emplace_back(open.begin() + static_cast<std::ptrdiff_t>(from), open.end());
        for (std::size_t i = from + 1; i < open.size(); ++i)
            placeOf.erase({open[i].x, open[i].y});
        open.resize(from + 1);
    }
    if (open.size() >= 3)
        loops.push_back(std::move(open));
    return loops;
}

// The polygons a piece's contours are given to the tessellator in. Where
// the contours pass a point twice (the region touching itself there) the
// tessellator merges the two, walking all of a loop it joins them into:
// spikes touching at their feet, a loop through every foot, cost it the
// square of the spikes (seconds for 12,000). There the contours are taken
// apart into loops that pass each point once, and those into polygons of
// their own wherever a line across the sweep that no loop crosses (one they
// only touch) runs between them: no loop of one then encloses any point of
// another, and each fills its own share of the region.
std::vector<std::vector<std::vector<Point>>> PolygonsOfPiece(std::vector<std::vector<Point>> contours,
                                                            const bv::extrusion_detail::SweepFrame& frame)
{
    std::vector<std::vector<Point>> loops;
    bool pinched = false;
    for (const auto& contour : contours) {
        auto parts = LoopsOfContour(contour);
        pinched = pinched || parts.size() > 1;
        for (auto& part : parts)
            loops.push_back(std::move(part));
    }
    if (!pinched)
        return {std::move(contours)};
    contours = {};
    struct Span {
        double low, high;
        std::size_t loop;
    };
    std::vector<Span> spans;
    spans.reserve(loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        Span span{HUGE_VAL, -HUGE_VAL, l};
        for (const Point& p : loops[l]) {
            const double u = frame.Across(p.x, p.y);
            span.low = std::min(span.low, u);
            span.high = std::max(span.high, u);
        }
        spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
    std::vector<std::vector<std::vector<Point>>> polygons;
    double reach = -HUGE_VAL;
    for (const Span& span : spans) {
        if (polygons.empty() || span.low >= reach)
            polygons.emplace_back();
        polygons.back().push_back(std::move(loops[span.loop]));
        reach = std::max(reach, span.high);
    }
    return polygons;
}

// Tessellates one piece in the frame `sweep`, its triangles turned counter-clockwise seen from +Z,
// and adds its walls: the triangles' edges on the region's boundary, but for
// those along the piece's cuts, inside the part, which go to `seams`. A piece whose caps or walls
// the tessellator could not make is refused: its neighbours' walls and the
// other cap would be left open. Returns the edges the tessellator was given
// and the points it had to make of its own. Its contours go to the
// tessellator as PolygonsOfPiece takes them apart, but for a piece whose
// crossings were `resolved`.
std::size_t TessellatePiece(const std::vector<bv::extrusion_detail::CapEdge>& piece,
                            const bv::extrusion_detail::ChosenSweep& sweep, Tessellator& tess,
                            std::vector<WallEdge>& walls, std::vector<WallEdge>& seams, bool resolved)
{
    const auto pieceSeams = bv::extrusion_detail::SeamsOfPiece(piece);
    // The direction is the wrapper's for the polygons that follow: it is put
    // back whatever ends this one.
    struct SweepAlong {
        Tessellator& tess;
        SweepAlong(Tessellator& t, const bv::extrusion_detail::SweepFrame& frame) : tess(t)
        {
            tess.SetSweepDirection(frame.dx, frame.dy);
        }
        ~SweepAlong() { tess.SetSweepDirection(0, 1); }
    };
    std::size_t combined = 0;
    auto contours = bv::extrusion_detail::PieceContours(piece);
    // Pieces whose crossings were resolved keep their contours together: the
    // points the uncrossing made pass where it left them.
    std::vector<std::vector<std::vector<Point>>> polygons;
    if (resolved)
        polygons.push_back(std::move(contours));
    else
        polygons = PolygonsOfPiece(std::move(contours), sweep.frame);
    for (const auto& polygon : polygons) {
        const std::size_t from = tess.triangles.size();
        {
            const SweepAlong along(tess, sweep.frame);
            tess.BeginPolygon();
            for (const auto& contour : polygon)
                tess.AddContourPoints(contour);
            EndPolygonFacingUp(tess);
        }
        if (tess.PolygonOutOfMemory())
            throw bv::Exception(fmt::format("The part's caps could not be made: this computer ran out of memory while "
                                            "they were filled (a piece of {} edges of the drawing's outlines).",
                                            piece.size()));
        if (tess.PolygonError() != 0)
            throw bv::Exception(fmt::format("The part's caps could not be made: the tessellator failed on a piece of "
                                            "{} edges (error {}).",
                                            piece.size(), tess.PolygonError()));
        if (tess.polygonBoundary.size() != tess.triangles.size() - from)
            throw bv::Exception(fmt::format("The part's walls could not be made: the tessellator marked the boundary of "
                                            "{} of the {} triangles of a piece.",
                                            tess.polygonBoundary.size(), tess.triangles.size() - from));
        combined += tess.CombinedCount();
        bv::extrusion_detail::RemoveZeroAreaTriangles(tess.triangles, from, tess.polygonBoundary);
        for (std::size_t i = from; i < tess.triangles.size(); ++i) {
            const PointTriangle& t = tess.triangles[i];
            const Point* corner[3] = {&t.vertex0, &t.vertex1, &t.vertex2};
            for (int k = 0; k < 3; ++k)
                if (tess.polygonBoundary[i - from] & (1u << k)) {
                    const Point& a = *corner[k];
                    const Point& b = *corner[(k + 1) % 3];
                    (pieceSeams.Holds(a, b) ? seams : walls).emplace_back(a, b);
                }
        }
    }
    return piece.size() + combined;
}

// Adds to the walls every cap edge along a cut that no cap edge of the piece
// across the cut meets the other way: where a crossing rounded to the grid
// took one side's region off the cut, or split the cut where the other side
// did not, the cap ends there, and a wall closes it.
void WallUnmatchedSeams(std::vector<WallEdge>& seams, std::vector<WallEdge>& walls,
                        const std::function<void()>& poll)
{
    using Key = std::array<double, 4>;
    struct Side {
        Key key;  // the edge's ends, the lower first
        bool forward;
        std::size_t index;
    };
    std::vector<Side> sides;
    sides.reserve(seams.size());
    for (std::size_t i = 0; i < seams.size(); ++i) {
        const auto& [a, b] = seams[i];
        const bool forward = std::pair{a.x, a.y} < std::pair{b.x, b.y};
        sides.push_back({forward ? Key{a.x, a.y, b.x, b.y} : Key{b.x, b.y, a.x, a.y}, forward, i});
    }
    poll();
    std::sort(sides.begin(), sides.end(), [](const Side& u, const Side& v) {
        return std::tie(u.key, u.forward) < std::tie(v.key, v.forward);
    });
    poll();
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i, turns = i;
        while (j < sides.size() && sides[j].key == sides[i].key) {
            if (!sides[j].forward)
                turns = j + 1;
            ++j;
        }
        // [i, turns) run one way, [turns, j) the other: they pair off, and
        // what is left over of either is open.
        const std::size_t back = turns - i, ahead = j - turns;
        for (std::size_t k = i + std::min(back, ahead); k < turns; ++k)
            walls.push_back(seams[sides[k].index]);
        for (std::size_t k = turns + std::min(back, ahead); k < j; ++k)
            walls.push_back(seams[sides[k].index]);
        i = j;
    }
    seams.clear();
}

} // namespace

std::vector<CFace2> BuildExtrusionFaces(const std::vector<CPolyline>& outlines, float top, float bottom,
                                        ExtrusionLoad* measured, const std::shared_ptr<bv::progress>& progress)
{
    const double zTop = top, zBottom = bottom;
    // The shares of the work the progress shows: measuring, cutting into
    // pieces, the tessellator, the faces.
    const auto show = [&progress](double fraction) {
        if (progress) {
            progress->CheckCancel();
            progress->SetFraction(fraction);
        }
    };

    // What the points alone cost is asked before the outlines are copied and
    // measured: those copies are already a good share of it.
    ExtrusionLoad known;
    known.outlines = outlines.size();
    for (const CPolyline& outline : outlines)
        known.points += static_cast<std::size_t>(outline.Size());
    bv::RequireMemory(ExtrusionBytes(known), "The part", "for its mesh");
    std::vector<std::vector<Point>> rings;
    rings.reserve(outlines.size());
    {
        bv::detail::PollEvery every([&progress] { if (progress) progress->CheckCancel(); }, kPointsPerPoll);
        for (const CPolyline& outline : outlines) {
            rings.push_back(Tessellator::PrepareContour(outline));
            every.Done(static_cast<std::size_t>(outline.Size()) + 1);
        }
    }
    show(0.05);
    // What the tessellator will be asked is measured first, and what this
    // computer cannot hold refused before any of it is built.
    ExtrusionLoad load;
    load.outlines = rings.size();
    for (const auto& ring : rings)
        load.points += ring.size();
    const auto poll = [&progress] {
        if (progress)
            progress->CheckCancel();
    };
    // The edges filed for the measure find the rings' nesting too.
    std::optional<bv::extrusion_detail::FiledRings> filing = bv::extrusion_detail::FileRings(rings, poll);
    std::vector<bv::extrusion_detail::RingTouch> touches;
    if (filing)
        load = CountContacts(load, *filing, progress, &touches);
    // Points touching other outlines' edges go into them, so that the
    // outlines share them on the grid.
    load.points += touches.size();
    bv::extrusion_detail::PutTouchesOnRings(rings, std::move(touches));
    // Rings that only lie apart or inside one another fill regions that each
    // make a polygon of their own; others are taken apart where lines between
    // them run.
    std::optional<std::vector<std::vector<std::size_t>>> regions;
    if (load.crossings + load.contacts == 0 && filing)
        regions = bv::extrusion_detail::OddRuleRegions(rings, *filing, poll);
    filing.reset();
    if (measured)
        *measured = load;
    bv::RequireMemory(ExtrusionBytes(load), "The part", "for its mesh");
    show(0.1);
    using bv::extrusion_detail::CapPieces;
    // Where edges touch or cross, points are taken to the grid on which
    // edges lying along one another cancel exactly.
    const bool snap = load.crossings + load.contacts > 0;
    const auto groups = regions ? std::move(*regions) : SeparateRingGroups(rings);
    // Groups too large for one call are cut first, all of them, so that what
    // their pieces hold is asked of this computer before any is tessellated.
    // Where edges cross, every group is weighed with its crossings, cut
    // until its pieces are small with them, and its pieces' crossings are
    // resolved on the grid: neither the uncrossing nor the tessellator is
    // then given more than a bounded piece, however many crossings a few
    // edges make (chords of one circle).
    const bool resolve = load.crossings > 0;
    std::vector<std::optional<CapPieces>> cutGroups(groups.size());
    // Each cut piece's frame, chosen (and a piece no frame bounds refused)
    // before any piece is tessellated.
    std::vector<std::vector<bv::extrusion_detail::ChosenSweep>> sweeps(groups.size());
    std::uint64_t mostSweepCost = 0;
    std::size_t points = 0, grown = 0, mostResolved = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::size_t groupPoints = 0;
        for (std::size_t ring : groups[g])
            groupPoints += rings[ring].size();
        points += groupPoints;
        if (groupPoints <= kPieceEdges && !resolve)
            continue;
        auto edges = bv::extrusion_detail::CapEdgesOf(rings, groups[g], snap, poll);
        const std::size_t budget =
            kPieceGrowth * std::max(edges.size() + (resolve ? 2 * load.crossings : 0), kPieceEdges);
        // A piece up to twice the bound whose sweep stays within the bound
        // in its cheapest frame is filled whole.
        const auto cheapWhole = [](const std::vector<bv::extrusion_detail::CapEdge>& piece) {
            using bv::extrusion_detail::kMostSweepCost;
            return bv::extrusion_detail::ChooseSweep(piece, kMostSweepCost).cost <= kMostSweepCost;
        };
        cutGroups[g] = bv::extrusion_detail::CutCapPieces(std::move(edges), kPieceEdges, budget, kCutClearance, poll,
                                                          resolve, cheapWhole);
        for (const auto& piece : cutGroups[g]->pieces) {
            poll();
            sweeps[g].push_back(SweepOf(piece, mostSweepCost));
        }
        grown += cutGroups[g]->edges > groupPoints ? cutGroups[g]->edges - groupPoints : 0;
        mostResolved = std::max(mostResolved, cutGroups[g]->mostResolved);
    }
    load.cutPoints = grown;
    if (measured)
        measured->cutPoints = grown;
    if (grown > 0)
        bv::RequireMemory(ExtrusionBytes(load), "The part", "for its mesh");
    show(0.3);

    Tessellator& tess = Tessellator::Get();
    tess.triangles.clear();
    tess.SetWindingRule(BV_TESS_WINDING_ODD);
    points += grown;
    std::size_t tessellated = 0, mostAtOnce = mostResolved;
    // The tessellator's own memory goes with the polygon it is given; a
    // cancel between two polygons leaves it idle and its triangles are dropped.
    struct DropTriangles {
        Tessellator& tess;
        ~DropTriangles() { if (std::uncaught_exceptions() > 0) tess.triangles.clear(); }
    } dropOnCancel{tess};
    const auto tessellatedMore = [&](std::size_t more, std::size_t given) {
        mostAtOnce = std::max(mostAtOnce, given);
        tessellated = std::min(tessellated + more, points);
        show(0.3 + 0.6 * static_cast<double>(tessellated) / static_cast<double>(std::max<std::size_t>(points, 1)));
    };
    // A polygon of n points with h holes makes n + 2h - 2 triangles: the list
    // is made that long at once, not doubled (copying hundreds of megabytes
    // within one call of the tessellator) as they come.
    tess.triangles.reserve(points + 2 * rings.size());
    std::vector<WallEdge> walls, seams;
    walls.reserve(points);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!cutGroups[g]) {
            const auto edges = bv::extrusion_detail::CapEdgesOf(rings, groups[g], snap, poll);
            tessellatedMore(edges.size(), TessellatePiece(edges, SweepOf(edges, mostSweepCost), tess, walls, seams, resolve));
            continue;
        }
        CapPieces& cut = *cutGroups[g];
        for (std::size_t i = 0; i < cut.pieces.size(); ++i) {
            tessellatedMore(cut.pieces[i].size(), TessellatePiece(cut.pieces[i], sweeps[g][i], tess, walls, seams, resolve));
            cut.pieces[i] = {};
        }
        sweeps[g] = {};
        cutGroups[g].reset();
    }

    if (measured) {
        measured->mostAtOnce = mostAtOnce;
        measured->mostSweepCost = mostSweepCost;
    }
    WallUnmatchedSeams(seams, walls, poll);

    std::vector<CFace2> faces;
    // Two faces a cap triangle and two a wall edge, made in one allocation:
    // copying millions of faces as the list grows costs more than making them.
    faces.reserve(2 * tess.triangles.size() + 2 * walls.size());
    const Point up(0, 0, 1), down(0, 0, -1);
    // Millions of triangles take a good part of a second: Cancel is looked at
    // every so many.
    constexpr std::size_t kFacesPerPoll = std::size_t(1) << 16;
    for (const PointTriangle& t : tess.triangles) {
        if (faces.size() % kFacesPerPoll == 0)
            poll();
        // Counter-clockwise seen from their normals: the top as the triangle
        // turns, the bottom the other way.
        const auto at = [&t](double z) {
            return std::array{Point(t.vertex0.x, t.vertex0.y, z), Point(t.vertex1.x, t.vertex1.y, z),
                              Point(t.vertex2.x, t.vertex2.y, z)};
        };
        const auto upper = at(zTop), lower = at(zBottom);
        faces.emplace_back(upper[0], upper[1], upper[2], up);
        faces.emplace_back(lower[1], lower[0], lower[2], down);
    }
    tess.triangles.clear();

    // A wall edge runs with the region on its left (its triangle turns
    // counter-clockwise), so its normal points to the right, out of the part.
    const auto wall = [&](const Point& p, const Point& q) {
        const Point a(p.x, p.y, zTop), b(q.x, q.y, zTop);
        const Point a2(p.x, p.y, zBottom), b2(q.x, q.y, zBottom);
        Point normal = (b - a).Cross(up);
        normal.Normalize();  // stays zero for a zero-length edge
        faces.push_back(OrientedFace(a, b, a2, normal));
        faces.push_back(OrientedFace(b, b2, a2, normal));
    };
    bv::detail::PollEvery wallsPoll(poll, kPointsPerPoll);
    for (const auto& [p, q] : walls) {
        wallsPoll.Done(1);
        wall(p, q);
    }
    return faces;
}

std::shared_ptr<bvPolygonObject> ExtrudePolygons(const std::vector<CPolyline>& outlines, float top, float bottom)
{
    return WeldTriangles(0, BuildExtrusionFaces(outlines, top, bottom));
}
