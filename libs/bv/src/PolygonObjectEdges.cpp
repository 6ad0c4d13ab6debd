#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <array>

#include "EdgeScale.h"
#include "FlatJunctionPairs.h"
#include "NearCornerRanks.h"
#include "PolylineDuplicatesPolled.h"
#include "bv/PollEvery.h"
#include "bv/PolygonObject.h"
#include "bv/VertexHash.h"
#include "bv/progress.h"

namespace {

// Chains found on a welded mesh meet at one vertex exactly; the weld only
// forgives the rounding of chains given from elsewhere. It stays well under
// the drawings' weld (0.0025), so that outlines the mesh keeps apart, however
// close, keep their own loops. Each distance here is the most it is: those
// that forgive rounding are smaller where the part's floats are finer, the
// flatness of a chain in a part under a millimetre (EdgeScale).
constexpr double kChainWeld = 0.0005;
constexpr double kFlatChain = 0.01;
// What a joined chain's points may stray from a straight line and go.
constexpr double kChainStraight = 1e-8;
// Edges rebuilt from the same polylines agree with the old ones to within
// rounding; the drawings' weld distance is the margin.
constexpr double kSameEdge = 0.0025;

constexpr uint32_t kNoPiece = UINT32_MAX;
// Chains, records or edges between two looks at the cancel.
constexpr std::size_t kPollEvery = 4096;
// Points of chains walked between two looks: a few thousand chains of a
// thousand points each (concentric circles) took a good part of a second.
constexpr std::size_t kPointsPerPoll = std::size_t(1) << 16;

void Poll(bv::progress* progress, std::size_t done)
{
    if (progress && done % kPollEvery == 0)
        progress->CheckCancel();
}

// A look at the cancel, when there is a progress to look at.
std::function<void()> CancelLook(bv::progress* progress)
{
    return [progress] {
        if (progress)
            progress->CheckCancel();
    };
}

// A look every so many points of the chains walked, and every so many chains.
bv::detail::PollEvery PointPoll(bv::progress* progress)
{
    return bv::detail::PollEvery(CancelLook(progress), kPointsPerPoll);
}

// The work of walking a chain of `points` points, as a PollEvery counts it: a
// chain of none still counts, so that a million specks are looked at as often.
std::size_t ChainWork(std::size_t points)
{
    return points + kPointsPerPoll / kPollEvery;
}

struct ChainRecord {
    int start = 0;
    int end = 0;
    bool used = false;
    bool aside = false;
    // The pieces at the chain's start and end (indices into the pieces).
    uint32_t head = 0;
    uint32_t tail = 0;
};

// One input chain, a piece of the joined ones. Joining only links pieces, so a
// join costs the same however long the chains have grown; the points are laid
// out once, when a joined chain is handed out. Links have no direction: a
// chain turned round is the same chain walked from its other end.
struct ChainPiece {
    int start = 0;
    int end = 0;
    uint32_t link[2] = {kNoPiece, kNoPiece};
    CPolylinef polyline;
};

void LinkPieces(std::vector<ChainPiece>& pieces, uint32_t a, uint32_t b)
{
    for (uint32_t from : {a, b}) {
        uint32_t* slot = pieces[from].link;
        slot[slot[0] == kNoPiece ? 0 : 1] = from == a ? b : a;
    }
}

// Joins b onto a where they share an end, in the fixed order of tests.
bool JoinChain(ChainRecord& a, ChainRecord& b, std::vector<ChainPiece>& pieces, int& shared)
{
    if (a.end == b.start) {
        shared = a.end;
        LinkPieces(pieces, a.tail, b.head);
        a.tail = b.tail;
        a.end = b.end;
    } else if (a.end == b.end) {
        shared = a.end;
        LinkPieces(pieces, a.tail, b.tail);
        a.tail = b.head;
        a.end = b.start;
    } else if (a.start == b.end) {
        shared = a.start;
        LinkPieces(pieces, a.head, b.tail);
        a.head = b.head;
        a.start = b.start;
    } else if (a.start == b.start) {
        shared = a.start;
        LinkPieces(pieces, a.head, b.head);
        a.head = b.tail;
        a.start = b.end;
    } else {
        return false;
    }
    b.used = true;
    return true;
}

// The joined chain's points: each piece in turn, turned round where it is
// walked from its end, the point two pieces share taken once. A piece is walked forwards
// where its start is the point reached, as the joins put it (a piece closed on
// itself included). The pieces' own points are freed as they are taken.
CPolylinef LayOut(const ChainRecord& r, std::vector<ChainPiece>& pieces)
{
    std::size_t total = 0;
    for (uint32_t at = r.head, from = kNoPiece; at != kNoPiece;) {
        const ChainPiece& piece = pieces[at];
        total += static_cast<std::size_t>(piece.polyline.Size());
        const uint32_t next = piece.link[0] == from ? piece.link[1] : piece.link[0];
        from = at;
        at = next;
    }
    CPolylinef line;
    line.points.reserve(total);
    int vertex = r.start;
    for (uint32_t at = r.head, from = kNoPiece; at != kNoPiece;) {
        ChainPiece& piece = pieces[at];
        const std::vector<Pointf>& points = piece.polyline.points;
        const std::size_t skip = line.points.empty() || points.empty() ? 0 : 1;
        if (piece.start == vertex) {
            line.points.insert(line.points.end(), points.begin() + skip, points.end());
            vertex = piece.end;
        } else {
            line.points.insert(line.points.end(), points.rbegin() + skip, points.rend());
            vertex = piece.start;
        }
        std::vector<Pointf>().swap(piece.polyline.points);
        const uint32_t next = piece.link[0] == from ? piece.link[1] : piece.link[0];
        from = at;
        at = next;
    }
    return line;
}

} // namespace

void AddSimpleLoops(CPolylinef loop, std::vector<CPolylinef>& loops)
{
    std::vector<Pointf>& points = loop.points;
    if (points.size() < 2) {
        loops.push_back(std::move(loop));
        return;
    }
    // Joined at one welded vertex, the ends may differ by the weld's rounding.
    points.back() = points.front();
    const auto key = [](const Pointf& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
    // The walk so far with the place of each point in it: a point met again
    // closes the stretch since its first visit, which leaves as a loop of its
    // own, and the walk goes on from that point as if it had never left it.
    std::vector<Pointf> walk;
    std::map<std::array<float, 3>, std::size_t> at;
    walk.reserve(points.size());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Pointf& p = points[i];
        const auto found = at.find(key(p));
        if (found == at.end()) {
            at.emplace(key(p), walk.size());
            walk.push_back(p);
            continue;
        }
        const std::size_t from = found->second;
        CPolylinef part;
        part.points.assign(walk.begin() + static_cast<std::ptrdiff_t>(from), walk.end());
        part.points.push_back(p);
        for (std::size_t k = from + 1; k < walk.size(); ++k)
            at.erase(key(walk[k]));
        walk.resize(from + 1);
        // A stretch out and straight back (a loop of two points) encloses nothing.
        if (part.points.size() > 3)
            loops.push_back(std::move(part));
    }
    if (walk.size() > 2) {
        walk.push_back(walk.front());
        loop.points = std::move(walk);
        loops.push_back(std::move(loop));
    }
}

// The first joinable record is found through the records that have an end
// at either end vertex, not by scanning every record: the same record wins,
// in far less time when there are many chains, or many at one vertex.
void JoinEdgeChains(std::vector<CPolylinef>& chains, std::vector<CPolylinef>& loops, bv::progress* progress,
                    const ChainEndPair& pairOf)
{
    const bv::detail::EdgeScale scale({&chains});
    const double weld = scale.AtPrecision(kChainWeld);
    bv::detail::RemoveDuplicatePolylines3dPolled(chains, weld, CancelLook(progress));
    VertexHash hash(weld, 5000);
    std::map<std::int64_t, int> pairVertex;
    std::vector<ChainRecord> records;
    std::vector<ChainPiece> pieces;
    records.reserve(chains.size());
    pieces.reserve(chains.size());
    bv::detail::PollEvery poll = PointPoll(progress);
    for (CPolylinef& line : chains) {
        poll.Done(ChainWork(static_cast<std::size_t>(line.Size())));
        if (line.Empty())
            continue;
        ChainPiece piece;
        // An end of a pair is a vertex of the pair's own, met by its partner alone.
        const auto vertex = [&](const Pointf& end, const Pointf& next) {
            const std::int64_t pair = pairOf && line.Size() >= 2 ? pairOf(end, next) : 0;
            if (pair == 0)
                return hash.FindOrAdd(Point(end));
            const auto [at, fresh] = pairVertex.emplace(pair, -1 - static_cast<int>(pairVertex.size()));
            return at->second;
        };
        piece.start = vertex(line.First(), line.Size() >= 2 ? line.At(1) : line.First());
        piece.end = vertex(line.Last(), line.Size() >= 2 ? line.At(line.Size() - 2) : line.Last());
        piece.polyline = std::move(line);
        ChainRecord r;
        r.start = piece.start;
        r.end = piece.end;
        r.head = r.tail = static_cast<uint32_t>(pieces.size());
        pieces.push_back(std::move(piece));
        records.push_back(r);
    }
    chains.clear();
    // The pairs' vertices follow the welded ones.
    const int welded = static_cast<int>(hash.size());
    const auto renumber = [welded](int& v) { v = v < 0 ? welded - 1 - v : v; };
    for (ChainPiece& piece : pieces) {
        renumber(piece.start);
        renumber(piece.end);
    }
    for (ChainRecord& r : records) {
        renumber(r.start);
        renumber(r.end);
    }
    const std::size_t vertices = hash.size() + pairVertex.size();
    std::vector<int> endCount(std::max(vertices, 2 * records.size()), 0);
    std::vector<std::vector<uint32_t>> atVertex(vertices);
    for (uint32_t i = 0; i < records.size(); ++i) {
        ++endCount[records[i].start];
        ++endCount[records[i].end];
        atVertex[records[i].start].push_back(i);
        if (records[i].end != records[i].start)
            atVertex[records[i].end].push_back(i);
    }
    // Each vertex's records form a heap of the least index on top. The
    // records that have left it (used, set aside or grown past it) are
    // dropped as they come to the top: they never come back.
    const auto later = std::greater<uint32_t>();
    for (std::vector<uint32_t>& here : atVertex)
        std::make_heap(here.begin(), here.end(), later);
    const auto firstAt = [&](int v, uint32_t self) -> int64_t {
        std::vector<uint32_t>& here = atVertex[static_cast<std::size_t>(v)];
        bool selfTaken = false;
        for (;;) {
            if (here.empty())
                break;
            const ChainRecord& b = records[here.front()];
            const bool gone = b.used || b.aside || (b.start != v && b.end != v);
            if (!gone && here.front() != self)
                break;
            selfTaken = selfTaken || here.front() == self;
            std::pop_heap(here.begin(), here.end(), later);
            here.pop_back();
        }
        const int64_t first = here.empty() ? -1 : int64_t(here.front());
        if (selfTaken) {
            here.push_back(self);
            std::push_heap(here.begin(), here.end(), later);
        }
        return first;
    };
    // The least record, other than itself, that shares an end with it.
    const auto candidate = [&](uint32_t self) -> int64_t {
        const int64_t atStart = firstAt(records[self].start, self);
        const int64_t atEnd = firstAt(records[self].end, self);
        return atStart < 0 ? atEnd : atEnd < 0 ? atStart : std::min(atStart, atEnd);
    };

    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t i = 0; i < records.size(); ++i) {
            Poll(progress, i);
            ChainRecord& a = records[i];
            if (a.used || a.aside)
                continue;
            if (a.start == a.end) {
                CPolylinef loop = LayOut(a, pieces);
                poll.Done(ChainWork(static_cast<std::size_t>(loop.Size())));
                AddSimpleLoops(std::move(loop), loops);
                a.used = true;
                --endCount[a.start];
                --endCount[a.end];
            } else if (endCount[a.start] == 1 && endCount[a.end] == 1) {
                a.aside = true;
                --endCount[a.start];
                --endCount[a.end];
                changed = true;
            } else {
                const int64_t j = candidate(i);
                const int oldStart = a.start;
                int shared = 0;
                if (j >= 0 && JoinChain(a, records[static_cast<std::size_t>(j)], pieces, shared)) {
                    endCount[shared] -= 2;
                    // The joined record's far end is now a's.
                    std::vector<uint32_t>& here = atVertex[static_cast<std::size_t>(a.start != oldStart ? a.start : a.end)];
                    here.push_back(i);
                    std::push_heap(here.begin(), here.end(), later);
                    changed = true;
                }
            }
        }
    }
    for (const ChainRecord& r : records) {
        poll.Done(ChainWork(0));
        if (r.used)
            continue;
        CPolylinef line = LayOut(r, pieces);
        poll.Done(ChainWork(static_cast<std::size_t>(line.Size())));
        line.Simplify(scale.AtPrecision(kChainStraight));
        chains.push_back(std::move(line));
    }
}

void bvPolygonObject::BuildEdges(bool force, bv::progress* progress)
{
    if (!force && edges)
        return;
    std::vector<CPolylinef> flat, steep, loops;
    const bv::detail::EdgeScale scale({&openPolylines, &closedPolylines});
    const double flatChain = scale.AtSize(kFlatChain);
    bv::detail::PollEvery poll = PointPoll(progress);
    for (const CPolylinef& line : openPolylines) {
        poll.Done(ChainWork(static_cast<std::size_t>(line.Size())));
        const BoundingBox box = line.GetBoundingBox();
        if (box.max.z - box.min.z <= flatChain)
            flat.push_back(line);
        else
            steep.push_back(line);
    }
    // Where outlines touch at a point, the flat chains are paired about the
    // faces there, so that each outline stays a loop of its own.
    const bv::detail::FlatJunctionPairs pairs(flat, triangles, progress);
    JoinEdgeChains(flat, loops, progress,
                   pairs.Empty() ? ChainEndPair{} : [&pairs](const Pointf& end, const Pointf& next) {
                       return pairs.PairOf(end, next);
                   });
    flat.insert(flat.end(), steep.begin(), steep.end());
    JoinEdgeChains(flat, loops, progress);

    auto fresh = std::make_shared<EdgeList>();
    fresh->reserve(closedPolylines.size() + loops.size() + flat.size());
    for (const auto* list : {&closedPolylines, &loops, &flat})
        for (const CPolylinef& line : *list) {
            poll.Done(ChainWork(static_cast<std::size_t>(line.Size())));
            fresh->emplace_back(line);
        }
    if (edges)
        CarryEdgeUUIDs(*edges, *fresh, scale.AtPrecision(kSameEdge), progress);
    edges = fresh;
}

namespace {

bool SameShape(const CPolylinef& a, const CPolylinef& b, double tolerance)
{
    if (a.Size() != b.Size())
        return false;
    bool forward = true, backward = true;
    const int n = a.Size();
    for (int k = 0; k < n && (forward || backward); ++k) {
        forward = forward && (Point(a.At(k)) - Point(b.At(k))).Length() <= tolerance;
        backward = backward && (Point(a.At(k)) - Point(b.At(n - 1 - k))).Length() <= tolerance;
    }
    if (forward || backward)
        return true;
    // A loop may start at another vertex.
    return a.MaxDistance(b, 2 * tolerance) <= tolerance && b.MaxDistance(a, 2 * tolerance) <= tolerance;
}

} // namespace

void CarryEdgeUUIDs(const std::vector<PolygonEdge>& old, std::vector<PolygonEdge>& fresh, double tolerance,
                    bv::progress* progress)
{
    bv::detail::PollEvery poll = PointPoll(progress);
    // Unchanged edges come back in the same places; check that first.
    if (old.size() == fresh.size()) {
        bool all = true;
        for (std::size_t i = 0; i < old.size() && all; ++i) {
            poll.Done(ChainWork(static_cast<std::size_t>(old[i].polyline.Size())));
            all = SameShape(old[i].polyline, fresh[i].polyline, tolerance);
        }
        if (all) {
            for (std::size_t i = 0; i < old.size(); ++i)
                fresh[i].uuid = old[i].uuid;
            return;
        }
    }
    // Otherwise match each edge to an old one of the same shape, the first in
    // the order of their boxes' minimum x among those whose boxes start within
    // the tolerance, found through the cells of the boxes' corners.
    struct Entry {
        double minX;
        std::size_t index;
        BoundingBox box;
    };
    std::vector<Entry> sorted;
    sorted.reserve(old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        poll.Done(ChainWork(static_cast<std::size_t>(old[i].polyline.Size())));
        const BoundingBox box = old[i].polyline.GetBoundingBox();
        if (box.IsValid())
            sorted.push_back({box.min.x, i, box});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.minX < b.minX || (a.minX == b.minX && a.index < b.index); });
    bv::detail::NearCornerRanks near(tolerance);
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        poll.Done(ChainWork(0));
        near.Add(sorted[k].box.min, sorted[k].box.max, static_cast<uint32_t>(k));
    }
    std::vector<char> taken(old.size(), 0);
    const auto close = [&](const Point& a, const Point& b) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    };
    for (std::size_t e = 0; e < fresh.size(); ++e) {
        PolygonEdge& edge = fresh[e];
        poll.Done(ChainWork(static_cast<std::size_t>(edge.polyline.Size())));
        const BoundingBox box = edge.polyline.GetBoundingBox();
        if (!box.IsValid())
            continue;
        near.Offer(
            box.min, box.max, [&](uint32_t k) { return taken[sorted[k].index] != 0; },
            [&](uint32_t k) {
                const Entry& it = sorted[k];
                if (!close(it.box.min, box.min) || !close(it.box.max, box.max))
                    return false;
                if (!SameShape(old[it.index].polyline, edge.polyline, tolerance))
                    return false;
                taken[it.index] = 1;
                edge.uuid = old[it.index].uuid;
                return true;
            });
    }
}
