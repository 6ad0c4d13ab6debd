#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bv/PolygonObject.h"
#include "bv/VertexHash.h"

namespace {

constexpr double kChainWeld = 0.01;
constexpr double kFlatChain = 0.01;
// Edges rebuilt from the same polylines agree with the old ones to within
// rounding; the weld distance of the mesh is the margin.
constexpr double kSameEdge = 0.0025;

struct ChainRecord {
    int start = 0;
    int end = 0;
    bool used = false;
    bool aside = false;
    CPolylinef polyline;
};

// Joins b onto a where they share an end, in the fixed order of tests.
bool JoinChain(ChainRecord& a, ChainRecord& b, int& shared)
{
    if (a.end == b.start) {
        shared = a.end;
        a.polyline.Append(b.polyline);
        a.end = b.end;
    } else if (a.end == b.end) {
        shared = a.end;
        b.polyline.Reverse();
        a.polyline.Append(b.polyline);
        a.end = b.start;
    } else if (a.start == b.end) {
        shared = a.start;
        a.polyline.Prepend(b.polyline);
        a.start = b.start;
    } else if (a.start == b.start) {
        shared = a.start;
        b.polyline.Reverse();
        a.polyline.Prepend(b.polyline);
        a.start = b.end;
    } else {
        return false;
    }
    b.used = true;
    return true;
}

} // namespace

// The first joinable record is found through the records that have an end
// at either end vertex, not by scanning every record: the same record wins,
// in far less time when there are many chains.
void JoinEdgeChains(std::vector<CPolylinef>& chains, std::vector<CPolylinef>& loops)
{
    RemoveDuplicatePolylines3d(chains, kChainWeld);
    VertexHash hash(kChainWeld, 5000);
    std::vector<ChainRecord> records;
    records.reserve(chains.size());
    for (CPolylinef& line : chains) {
        if (line.Empty())
            continue;
        ChainRecord r;
        r.start = hash.FindOrAdd(Point(line.First()));
        r.end = hash.FindOrAdd(Point(line.Last()));
        r.polyline = std::move(line);
        records.push_back(std::move(r));
    }
    std::vector<int> endCount(std::max(hash.size(), 2 * records.size()), 0);
    std::vector<std::vector<uint32_t>> atVertex(hash.size());
    for (uint32_t i = 0; i < records.size(); ++i) {
        ++endCount[records[i].start];
        ++endCount[records[i].end];
        atVertex[records[i].start].push_back(i);
        if (records[i].end != records[i].start)
            atVertex[records[i].end].push_back(i);
    }
    const auto candidate = [&](uint32_t self) -> int64_t {
        const ChainRecord& a = records[self];
        int64_t best = -1;
        for (int v : {a.start, a.end})
            for (uint32_t j : atVertex[static_cast<std::size_t>(v)]) {
                const ChainRecord& b = records[j];
                if (j == self || b.used || b.aside || (best >= 0 && j >= best))
                    continue;
                if (b.start == a.start || b.start == a.end || b.end == a.start || b.end == a.end)
                    best = j;
            }
        return best;
    };

    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t i = 0; i < records.size(); ++i) {
            ChainRecord& a = records[i];
            if (a.used || a.aside)
                continue;
            if (a.start == a.end) {
                loops.push_back(a.polyline);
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
                int shared = 0;
                if (j >= 0 && JoinChain(a, records[static_cast<std::size_t>(j)], shared)) {
                    endCount[shared] -= 2;
                    // The joined record's far end is now a's end.
                    for (int v : {a.start, a.end})
                        atVertex[static_cast<std::size_t>(v)].push_back(i);
                    changed = true;
                }
            }
        }
    }
    chains.clear();
    for (ChainRecord& r : records) {
        if (r.used)
            continue;
        r.polyline.Simplify(1e-8);
        chains.push_back(std::move(r.polyline));
    }
}

void bvPolygonObject::BuildEdges(bool force)
{
    if (!force && edges)
        return;
    std::vector<CPolylinef> flat, steep, loops;
    for (const CPolylinef& line : openPolylines) {
        const BoundingBox box = line.GetBoundingBox();
        if (box.max.z - box.min.z <= kFlatChain)
            flat.push_back(line);
        else
            steep.push_back(line);
    }
    JoinEdgeChains(flat, loops);
    flat.insert(flat.end(), steep.begin(), steep.end());
    JoinEdgeChains(flat, loops);

    auto fresh = std::make_shared<EdgeList>();
    fresh->reserve(closedPolylines.size() + loops.size() + flat.size());
    for (const auto* list : {&closedPolylines, &loops, &flat})
        for (const CPolylinef& line : *list)
            fresh->emplace_back(line);
    if (edges)
        CarryEdgeUUIDs(*edges, *fresh, kSameEdge);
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

void CarryEdgeUUIDs(const std::vector<PolygonEdge>& old, std::vector<PolygonEdge>& fresh, double tolerance)
{
    // Unchanged edges come back in the same places; check that first.
    if (old.size() == fresh.size()) {
        bool all = true;
        for (std::size_t i = 0; i < old.size() && all; ++i)
            all = SameShape(old[i].polyline, fresh[i].polyline, tolerance);
        if (all) {
            for (std::size_t i = 0; i < old.size(); ++i)
                fresh[i].uuid = old[i].uuid;
            return;
        }
    }
    // Otherwise match each edge to an old one of the same shape, found among
    // those whose boxes start within the tolerance in x.
    struct Entry {
        double minX;
        std::size_t index;
        BoundingBox box;
    };
    std::vector<Entry> sorted;
    sorted.reserve(old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        const BoundingBox box = old[i].polyline.GetBoundingBox();
        if (box.IsValid())
            sorted.push_back({box.min.x, i, box});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.minX < b.minX || (a.minX == b.minX && a.index < b.index); });
    std::vector<char> taken(old.size(), 0);
    const auto close = [&](const Point& a, const Point& b) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    };
    for (PolygonEdge& edge : fresh) {
        const BoundingBox box = edge.polyline.GetBoundingBox();
        if (!box.IsValid())
            continue;
        auto it = std::lower_bound(sorted.begin(), sorted.end(), box.min.x - tolerance,
                                   [](const Entry& e, double x) { return e.minX < x; });
        for (; it != sorted.end() && it->minX <= box.min.x + tolerance; ++it) {
            if (taken[it->index] || !close(it->box.min, box.min) || !close(it->box.max, box.max))
                continue;
            if (!SameShape(old[it->index].polyline, edge.polyline, tolerance))
                continue;
            taken[it->index] = 1;
            edge.uuid = old[it->index].uuid;
            break;
        }
    }
}
