#include "bv/PolygonObjectUtils.h"

#include <algorithm>

#include "bv/FaceAtFloatPrecision.h"
#include "bv/FindPolygonEdges.h"
#include "bv/PolygonObject.h"
#include "RecentVertexCache.h"
#include "bv/VertexHash.h"
#include "bv/progress.h"

namespace {

constexpr double kWeld = kCornerWeld;
// Triangles between two looks at the cancel.
constexpr std::size_t kWeldPollEvery = 4096;
// Of a weld's fraction, the share that finding the corners takes.
constexpr double kCornerShare = 0.7;

// The bucket count only sets the speed: indices do not depend on it.
int BucketsFor(std::size_t triangles, int least)
{
    return static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(least, triangles), 1u << 30));
}

// Removes in place, keeping the order, every triangle two of whose corners
// weld together; the triples of the others go to triples when asked for.
void DropCollapsed(std::vector<CFace2>& triangles, VertexHash& hash, std::vector<IndexedFace>* triples,
                   bv::progress* progress = nullptr)
{
    bv::detail::RecentVertexCache cache(hash);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (progress && i % kWeldPollEvery == 0) {
            progress->CheckCancel();
            progress->SetFraction(kCornerShare * double(i) / double(triangles.size()));
        }
        int c[3];
        cache.FindOrAddCorners(triangles, i, c);
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        if (triples)
            triples->emplace_back(c[0], c[1], c[2]);
        if (kept != i)
            triangles[kept] = triangles[i];
        ++kept;
    }
    triangles.resize(kept);
}

} // namespace

bool FindEdgesIfEnabled(const std::vector<Point>& vertices, const std::vector<IndexedFace>& triples,
                        std::vector<CPolylinef>& open, std::vector<CPolylinef>& closed, bv::progress* progress)
{
    if (!GetShowEdges() || triples.size() > static_cast<std::size_t>(std::max(0, GetEdgeTriangleLimit())))
        return false;
    open.clear();
    closed.clear();
    FindPolygonEdges(vertices, triples, closed, open, GetEdgeAngle(), progress);
    return true;
}

namespace {

std::shared_ptr<bvPolygonObject> WeldWith(VertexHash& hash, int kind, std::vector<CFace2> triangles,
                                          bv::progress* progress, std::size_t* collapsed)
{
    const std::size_t given = triangles.size();
    std::vector<IndexedFace> triples;
    triples.reserve(triangles.size());
    DropCollapsed(triangles, hash, &triples, progress);
    if (collapsed)
        *collapsed = given - triangles.size();
    std::vector<CPolylinef> open, closed;
    FindEdgesIfEnabled(hash.GetPoints(), triples, open, closed, progress);
    if (progress)
        progress->SetFraction(0.9);
    auto object = MakePolygonObject(kind, std::move(triangles), std::move(open), std::move(closed));
    // Every later rebuild (a move, a job reload) joins the chains; joining them
    // now gives the edges the shape they keep, so identifiers picked on a
    // fresh model still match after the model is moved or saved and reopened.
    object->BuildEdges(true, progress);
    if (progress)
        progress->SetFraction(1.0);
    return object;
}

} // namespace

std::shared_ptr<bvPolygonObject> WeldTriangles(int kind, std::vector<CFace2> triangles, bv::progress* progress)
{
    VertexHash hash(kWeld, BucketsFor(triangles.size(), 50000));
    return WeldWith(hash, kind, std::move(triangles), progress, nullptr);
}

std::shared_ptr<bvPolygonObject> WeldFileTriangles(int kind, std::vector<CFace2> triangles, std::size_t& collapsed,
                                                   bv::progress* progress)
{
    VertexHash hash = VertexHash::AtFloatPrecision(BucketsFor(triangles.size(), 50000), WeldFloorOf(triangles));
    return WeldWith(hash, kind, std::move(triangles), progress, &collapsed);
}

void RebuildPolylines(std::vector<CFace2> triangles, std::vector<CPolylinef>& open, std::vector<CPolylinef>& closed,
                      bv::progress* progress)
{
    open.clear();
    closed.clear();
    // At the triangles' own precision, as a mesh file's weld found them: at
    // the drawings' fixed weld a part drawn in metres, reopened, lost all but
    // a few of its edges, and edges picked on it no longer matched.
    VertexHash hash = VertexHash::AtFloatPrecision(BucketsFor(triangles.size(), 5000), WeldFloorOf(triangles));
    DropCollapsed(triangles, hash, nullptr, progress);
    // A second lookup of the kept corners finds the same indices.
    std::vector<IndexedFace> triples;
    triples.reserve(triangles.size());
    bv::detail::RecentVertexCache cache(hash);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (progress && i % kWeldPollEvery == 0)
            progress->CheckCancel();
        int c[3];
        cache.FindOrAddCorners(triangles, i, c);
        triples.emplace_back(c[0], c[1], c[2]);
    }
    FindEdgesIfEnabled(hash.GetPoints(), triples, open, closed, progress);
}

void PolylinesAsReopened(const std::vector<CFace2>& triangles, std::vector<CPolylinef>& open,
                         std::vector<CPolylinef>& closed, bv::progress* progress)
{
    // The test reading applies before it rebuilds an object's polylines.
    if (!GetShowEdges() || triangles.size() >= static_cast<std::size_t>(std::max(0, GetEdgeTriangleLimit())))
        return;
    RebuildPolylines(triangles, open, closed, progress);
}

std::shared_ptr<bvPolygonObject> WeldTrianglesWithPolylines(int kind, std::vector<CFace2> triangles,
                                                            std::vector<CPolylinef> open,
                                                            std::vector<CPolylinef> closed, double tolerance)
{
    VertexHash hash(tolerance, BucketsFor(triangles.size(), 50000));
    DropCollapsed(triangles, hash, nullptr);
    auto object = MakePolygonObject(kind, std::move(triangles), std::move(open), std::move(closed));
    object->RecomputeBounds();
    object->BuildEdges(false);
    return object;
}
