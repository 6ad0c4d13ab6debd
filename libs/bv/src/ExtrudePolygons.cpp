#include "bv/ExtrudePolygons.h"
#include "bv/ExtrusionLoad.h"

#include <algorithm>
#include <array>
#include <clipper.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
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
#include "clipper_poly2_convert.h"
#include "RingEdgeTree.h"
#include "PollEvery.h"
#include "RingNesting.h"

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
// overlapping edges included) without that.
Contact EdgeContact(const RingEdge& e, const RingEdge& f)
{
    const double d1 = EdgeSide(e.a, e.b, f.a), d2 = EdgeSide(e.a, e.b, f.b);
    const double d3 = EdgeSide(f.a, f.b, e.a), d4 = EdgeSide(f.a, f.b, e.b);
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
           static_cast<double>(load.points) * bv::kExtrusionBytesPerPoint +
           static_cast<double>(load.crossings + load.contacts) * bv::kExtrusionBytesPerContact;
}

namespace {

// Counts the crossings and contacts of the filed edges into the load: each
// pair whose boxes overlap is looked at once, so edges that share a stretch
// or a corner cost no more than edges that cross.
ExtrusionLoad CountContacts(ExtrusionLoad load, const bv::extrusion_detail::FiledRings& filing,
                            const std::shared_ptr<bv::progress>& progress)
{
    const auto& edges = filing.edges;
    const bv::extrusion_detail::EdgeBoxTree& tree = filing.tree;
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
            const Contact contact = EdgeContact(e, f);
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
        for (std::size_t i = from; i < tess.triangles.size(); ++i)
            std::swap(tess.triangles[i].vertex1, tess.triangles[i].vertex2);
}

// Rings whose edges cross, made into rings that only meet, covering what the
// odd rule covers: the tessellator then has no crossing left to resolve, which
// costs it far more than it costs the clipping. Points are taken to the
// clipping's grid (1/1000); rings it cannot take are returned as they are.
ClipperLib::Paths UncrossedPaths(const ClipperLib::Paths& paths)
{
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygons(paths, simple, ClipperLib::pftEvenOdd);
    return simple;
}

std::vector<std::vector<Point>> UncrossedRings(const std::vector<std::vector<Point>>& rings)
{
    ClipperLib::Paths paths;
    try {
        for (const auto& ring : rings) {
            ClipperLib::Path& path = paths.emplace_back();
            for (const Point& p : ring)
                path.emplace_back(clipper_poly2_detail::ToUnits(p.x), clipper_poly2_detail::ToUnits(p.y), 0);
        }
    } catch (const bv::Exception&) {
        return rings;
    }
    const ClipperLib::Paths simple = UncrossedPaths(paths);
    std::vector<std::vector<Point>> result;
    result.reserve(simple.size());
    for (const ClipperLib::Path& path : simple) {
        if (path.size() < 3)
            continue;
        std::vector<Point>& ring = result.emplace_back();
        ring.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            ring.emplace_back(clipper_poly2_detail::ToMillimetres(p.X), clipper_poly2_detail::ToMillimetres(p.Y), 0.0);
    }
    return result;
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

// A polygon of more points than this is tessellated in bands across y, each
// a polygon of its own: the tessellator cannot be interrupted, and its sweep
// (along x) looks for the place of every point where no edge arrives among
// all the edges its line crosses, one by one, so that its time grows with the
// square of the points where they stack up in y: 8,000 slots of 100 x 0.1
// whose left ends line up took it over a second in one polygon, 16,000 four
// times that. A band of this many points takes it a tenth of a second at
// worst, so that the time grows with the bands and a Cancel waits for one.
constexpr std::size_t kBandPoints = 10000;
// Nor does a band hold more crossings than this: the uncrossing cannot be
// interrupted either, and its time grows faster than the crossings it
// resolves (500 closed cubics crossing everywhere kept it busy for 40 s in
// one piece).
constexpr std::size_t kBandCrossings = 4000;

using WallEdge = std::pair<Point, Point>;

using bv::extrusion_detail::SignedArea;

// Adds the path as a contour and its edges as walls, but for those along the
// lines `below` and `above` (band edges, inside the part).
void AddPiece(const ClipperLib::Path& piece, ClipperLib::cInt below, ClipperLib::cInt above, Tessellator& tess,
              std::vector<WallEdge>& walls)
{
    using clipper_poly2_detail::ToMillimetres;
    std::vector<Point> ring;
    ring.reserve(piece.size());
    for (const ClipperLib::IntPoint& q : piece)
        ring.emplace_back(ToMillimetres(q.X), ToMillimetres(q.Y), 0.0);
    for (std::size_t i = 0, n = piece.size(); i < n; ++i) {
        const ClipperLib::IntPoint& u = piece[i];
        const ClipperLib::IntPoint& v = piece[(i + 1) % n];
        if (u.Y == v.Y && (u.Y == below || u.Y == above))
            continue;
        walls.emplace_back(ring[i], ring[(i + 1) % n]);
    }
    tess.AddContourPoints(ring);
}

// Tessellates a group of rings in `bands` bands across y (or fewer, where the
// points leave no room for a band edge). The rings that cross a band's edge
// are cut there (`cut` marks them) and their walls come from the cut pieces
// (`cutWalls`, the band edges left out), so that every wall edge is a cap
// edge. With `uncross`, each band's rings and pieces are first made into rings
// that only meet, which give all its walls. `poll` runs between rings and
// `between` after each band. False, with nothing done, when the rings are
// beyond what the cutting takes or leave no room for a band edge.
bool TessellateInBands(const std::vector<std::vector<Point>>& rings, const std::vector<std::size_t>& group,
                       std::size_t points, std::size_t bands, bool uncross, Tessellator& tess, std::vector<char>& cut,
                       std::vector<WallEdge>& cutWalls, const std::function<void()>& poll,
                       const std::function<void(std::size_t)>& between)
{
    using clipper_poly2_detail::ToUnits;
    std::vector<ClipperLib::Path> paths(group.size());
    std::vector<ClipperLib::cInt> ys;
    ys.reserve(points);
    try {
        for (std::size_t g = 0; g < group.size(); ++g)
            for (const Point& p : rings[group[g]]) {
                paths[g].emplace_back(ToUnits(p.x), ToUnits(p.y), 0);
                ys.push_back(paths[g].back().Y);
            }
    } catch (const bv::Exception&) {
        return false;
    }
    std::sort(ys.begin(), ys.end());
    // Band edges near the quantiles of the points' heights, so that each band
    // holds its share of the points however they cluster, each in a gap
    // between them wide enough that no point lies within the welding's reach
    // of it (a band edge would otherwise leave a sliver the welding folds).
    // Where the points leave no such gap there is no band edge.
    constexpr ClipperLib::cInt kClearance = 10;  // 0.01 mm, four times the welding tolerance
    std::vector<ClipperLib::cInt> edges;
    for (std::size_t k = 1; k < bands; ++k) {
        const std::size_t from = k * ys.size() / bands, to = (k + 1) * ys.size() / bands;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < ys.size(); ++i)
            if (ys[i] - ys[i - 1] > 2 * kClearance) {
                const ClipperLib::cInt c = ys[i - 1] + (ys[i] - ys[i - 1]) / 2;
                if (edges.empty() || c > edges.back())
                    edges.push_back(c);
                break;
            }
    }
    ys = {};
    if (edges.empty())
        return false;
    const auto bandOf = [&edges](ClipperLib::cInt y) {
        return static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), y) - edges.begin());
    };
    // The band's lines below and above it; the outer bands reach no line.
    const auto lineBelow = [&edges](std::size_t b) { return b == 0 ? std::numeric_limits<ClipperLib::cInt>::min() : edges[b - 1]; };
    const auto lineAbove = [&edges](std::size_t b) { return b == edges.size() ? std::numeric_limits<ClipperLib::cInt>::max() : edges[b]; };
    // To be uncrossed, rings are cut a little beyond the band's lines and the
    // band's pieces then clipped to them together: cut at the lines, the
    // pieces of every ring would share the lines, and their overlapping edges
    // there cost the uncrossing far more than their crossings do. Points keep
    // their clearance from the lines, so the margin runs between points too.
    const ClipperLib::cInt margin = uncross ? kClearance / 2 : 0;
    ClipperLib::cInt groupLeft = std::numeric_limits<ClipperLib::cInt>::max(), groupRight = std::numeric_limits<ClipperLib::cInt>::min();
    ClipperLib::cInt groupLow = groupLeft, groupHigh = groupRight;
    for (const ClipperLib::Path& path : paths)
        for (const ClipperLib::IntPoint& q : path) {
            groupLeft = std::min(groupLeft, q.X);
            groupRight = std::max(groupRight, q.X);
            groupLow = std::min(groupLow, q.Y);
            groupHigh = std::max(groupHigh, q.Y);
        }
    std::vector<ClipperLib::Paths> pieces(edges.size() + 1);
    std::vector<std::vector<std::size_t>> whole(edges.size() + 1);
    for (std::size_t g = 0; g < group.size(); ++g) {
        poll();
        ClipperLib::Path& path = paths[g];
        if (path.size() < 3)
            continue;
        ClipperLib::cInt low = path[0].Y, high = low, left = path[0].X, right = left;
        for (const ClipperLib::IntPoint& q : path) {
            low = std::min(low, q.Y);
            high = std::max(high, q.Y);
            left = std::min(left, q.X);
            right = std::max(right, q.X);
        }
        const std::size_t first = bandOf(low), last = bandOf(high);
        if (uncross || first != last)
            cut[group[g]] = 1;
        if (first == last) {
            if (uncross)
                pieces[first].push_back(std::move(path));
            else
                whole[first].push_back(group[g]);
            continue;
        }
        const bool clockwise = SignedArea(rings[group[g]]) < 0;
        // The ring is cut into halves of its bands, and each half again, so
        // that a ring across many bands is clipped some log(bands) times over,
        // not once a band.
        const auto bottomOf = [&](std::size_t b) { return b == first ? low - 1 : edges[b - 1] - margin; };
        const auto topOf = [&](std::size_t b) { return b == last ? high + 1 : edges[b] + margin; };
        struct Span {
            std::size_t from, to;
            ClipperLib::Paths paths;
        };
        std::vector<Span> spans;
        spans.push_back({first, last, {std::move(path)}});
        while (!spans.empty()) {
            Span span = std::move(spans.back());
            spans.pop_back();
            poll();
            const std::size_t middle = span.from + (span.to - span.from) / 2;
            for (const auto& [from, to] : {std::pair{span.from, middle}, std::pair{middle + 1, span.to}}) {
                const ClipperLib::cInt bottom = bottomOf(from), top = topOf(to);
                ClipperLib::Path rect = {{left - 1, bottom, 0}, {right + 1, bottom, 0}, {right + 1, top, 0}, {left - 1, top, 0}};
                ClipperLib::Clipper clipper;
                clipper.AddPaths(span.paths, ClipperLib::ptSubject, true);
                clipper.AddPath(rect, ClipperLib::ptClip, true);
                ClipperLib::Paths inside;
                clipper.Execute(ClipperLib::ctIntersection, inside, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
                if (inside.empty())
                    continue;
                if (from != to) {
                    spans.push_back({from, to, std::move(inside)});
                    continue;
                }
                for (ClipperLib::Path& piece : inside) {
                    if (piece.size() < 3)
                        continue;
                    // Pieces keep the direction of their ring, so that their walls face as its would.
                    if (ClipperLib::Orientation(piece) == clockwise)
                        std::reverse(piece.begin(), piece.end());
                    pieces[from].push_back(std::move(piece));
                }
            }
        }
        path = {};
    }
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        poll();
        if (uncross) {
            const ClipperLib::cInt bottom = b == 0 ? groupLow - 1 : edges[b - 1];
            const ClipperLib::cInt top = b == edges.size() ? groupHigh + 1 : edges[b];
            ClipperLib::Clipper clipper;
            clipper.AddPaths(pieces[b], ClipperLib::ptSubject, true);
            clipper.AddPath({{groupLeft - 1, bottom, 0}, {groupRight + 1, bottom, 0}, {groupRight + 1, top, 0},
                             {groupLeft - 1, top, 0}},
                            ClipperLib::ptClip, true);
            ClipperLib::Paths band;
            clipper.Execute(ClipperLib::ctIntersection, band, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            pieces[b] = std::move(band);
        }
        tess.BeginPolygon();
        std::size_t added = 0;
        for (std::size_t ring : whole[b]) {
            tess.AddContourPoints(rings[ring]);
            added += rings[ring].size();
        }
        for (const ClipperLib::Path& piece : pieces[b]) {
            if (piece.size() < 3)
                continue;
            AddPiece(piece, lineBelow(b), lineAbove(b), tess, cutWalls);
            added += piece.size();
        }
        EndPolygonFacingUp(tess);
        pieces[b] = {};
        between(added);
    }
    return true;
}

} // namespace

std::vector<CFace2> BuildExtrusionFaces(const std::vector<CPolyline>& outlines, float top, float bottom,
                                        ExtrusionLoad* measured, const std::shared_ptr<bv::progress>& progress)
{
    const double zTop = top, zBottom = bottom;
    // The shares of the work the progress shows: measuring, uncrossing, the
    // tessellator, the faces.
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
    if (filing)
        load = CountContacts(load, *filing, progress);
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
    // A few crossings are resolved all at once; many band by band, each band
    // just before it is tessellated, so that a Cancel waits for one band.
    const std::size_t crossings = load.crossings + load.contacts;
    const bool uncrossInBands = crossings > kBandCrossings || (crossings > 0 && load.points > kBandPoints);
    std::size_t mostAtOnce = 0;
    if (crossings > 0 && !uncrossInBands) {
        rings = UncrossedRings(rings);
        for (const auto& ring : rings)
            mostAtOnce += ring.size();
    }
    show(0.3);

    Tessellator& tess = Tessellator::Get();
    tess.triangles.clear();
    tess.SetWindingRule(BV_TESS_WINDING_ODD);
    const auto groups = regions ? std::move(*regions) : SeparateRingGroups(rings);
    std::size_t points = 0, tessellated = 0;
    for (const auto& ring : rings)
        points += ring.size();
    // The tessellator's own memory goes with the polygon it is given; a
    // cancel between two polygons leaves it idle and its triangles are dropped.
    struct DropTriangles {
        Tessellator& tess;
        ~DropTriangles() { if (std::uncaught_exceptions() > 0) tess.triangles.clear(); }
    } dropOnCancel{tess};
    const auto tessellatedMore = [&](std::size_t more) {
        mostAtOnce = std::max(mostAtOnce, more);
        // Uncrossing adds points: the share stops at the whole.
        tessellated = std::min(tessellated + more, points);
        show(0.3 + 0.6 * static_cast<double>(tessellated) / static_cast<double>(std::max<std::size_t>(points, 1)));
    };
    // A polygon of n points with h holes makes n + 2h - 2 triangles: the list
    // is made that long at once, not doubled (copying hundreds of megabytes
    // within one call of the tessellator) as they come.
    tess.triangles.reserve(points + 2 * rings.size());
    std::vector<char> cut(rings.size(), 0);
    std::vector<WallEdge> cutWalls;
    for (const auto& group : groups) {
        std::size_t groupPoints = 0;
        for (std::size_t ring : group)
            groupPoints += rings[ring].size();
        // The group's share of the crossings, taken as its share of the points.
        const std::size_t groupCrossings =
            uncrossInBands ? static_cast<std::size_t>(static_cast<double>(crossings) * static_cast<double>(groupPoints) /
                                                      static_cast<double>(std::max<std::size_t>(points, 1)))
                           : 0;
        const std::size_t bands = std::max((groupPoints + kBandPoints - 1) / kBandPoints,
                                           (groupCrossings + kBandCrossings - 1) / kBandCrossings);
        if (bands > 1 && TessellateInBands(rings, group, groupPoints, bands, uncrossInBands, tess, cut, cutWalls,
                                           poll, tessellatedMore))
            continue;
        tess.BeginPolygon();
        if (uncrossInBands) {
            std::vector<std::vector<Point>> own;
            for (std::size_t ring : group) {
                own.push_back(rings[ring]);
                cut[ring] = 1;
            }
            for (const auto& ring : UncrossedRings(own)) {
                for (std::size_t i = 0, n = ring.size(); i < n; ++i)
                    cutWalls.emplace_back(ring[i], ring[(i + 1) % n]);
                tess.AddContourPoints(ring);
            }
        } else {
            for (std::size_t ring : group)
                tess.AddContourPoints(rings[ring]);
        }
        EndPolygonFacingUp(tess);
        tessellatedMore(groupPoints);
    }

    if (measured)
        measured->mostAtOnce = mostAtOnce;

    std::vector<CFace2> faces;
    // Two faces a cap triangle and two a wall edge, made in one allocation:
    // copying millions of faces as the list grows costs more than making them.
    std::size_t edges = 0;
    for (const auto& ring : rings)
        edges += ring.size() >= 3 ? ring.size() : 0;
    faces.reserve(2 * tess.triangles.size() + 2 * (edges + cutWalls.size()));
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

    const auto wall = [&](const Point& p, const Point& q) {
        const Point a(p.x, p.y, zTop), b(q.x, q.y, zTop);
        const Point a2(p.x, p.y, zBottom), b2(q.x, q.y, zBottom);
        Point normal = (b - a).Cross(up);
        normal.Normalize();  // stays zero for a zero-length edge
        faces.push_back(OrientedFace(a, b, a2, normal));
        faces.push_back(OrientedFace(b, b2, a2, normal));
    };
    bv::detail::PollEvery wallsPoll(poll, kPointsPerPoll);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        const std::size_t n = ring.size();
        wallsPoll.Done(n + 1);
        if (n < 3 || cut[r])
            continue;
        for (std::size_t i = 0; i < n; ++i)
            wall(ring[i], ring[(i + 1) % n]);
    }
    for (const auto& [p, q] : cutWalls)
        wall(p, q);
    return faces;
}

std::shared_ptr<bvPolygonObject> ExtrudePolygons(const std::vector<CPolyline>& outlines, float top, float bottom)
{
    return WeldTriangles(0, BuildExtrusionFaces(outlines, top, bottom));
}
