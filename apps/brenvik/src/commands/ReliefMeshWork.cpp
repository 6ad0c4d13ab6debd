/*
 * A relief is refined into a mesh and the mesh written out as facets, both reporting to one
 * progress that can cancel them. During refinement, each preview is reduced to its edges and left
 * in a PreviewHandover, where the GUI thread collects it without touching the mesh. The two steps
 * divide the progress through their `from` and `to` values.
 */
#include "commands/ReliefMeshWork.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bv/FileWriter3d.h"
#include "bv/progress.h"

namespace relief_mesh_work {

// How many facets are written between two looks at Cancel.
constexpr std::size_t kFacetsPerCheck = 4096;

// Unit (b - a) x (c - a), zero for a triangle without area.
Point FacetNormal(const Point& a, const Point& b, const Point& c)
{
    // The cross product's length is twice the triangle's area, so the test below avoids dividing
    // by zero. For (0, 0, 0), (2, 0, 0), (0, 3, 0) it is (0, 0, 6), giving (0, 0, 1).
    const Point n = (b - a).Cross(c - a);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0 ? Point(n.x / length, n.y / length, n.z / length) : Point(0, 0, 0);
}

}  // namespace relief_mesh_work

void PreviewHandover::Put(std::vector<CPolylinef> edges)
{
    std::lock_guard<std::mutex> guard(lock);
    waiting = std::move(edges);
    // A flag of its own is needed because a picture without edges is still a picture to be taken.
    put = true;
}

bool PreviewHandover::Take(std::vector<CPolylinef>& edges)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!put)
        return false;
    edges = std::move(waiting);
    // A moved-from vector may hold anything, so it is emptied explicitly.
    waiting.clear();
    put = false;
    return true;
}

std::vector<CPolylinef> PreviewEdges(DelaunaySubdivision& mesh)
{
    std::vector<CPolylinef> edges;
    edges.reserve(10000);
    mesh.ForEachEdge([&](const Point& a, const Point& b) { edges.emplace_back(Pointf(a), Pointf(b)); });
    return edges;
}

ReliefTriangulation TriangulateOnWorker(const bvReliefModel& relief, double tolerance, bv::progress& progress,
                                        double from, double to, PreviewHandover& previews)
{
    // A negative value means that no error has been reported yet; the first one reported becomes
    // the starting point for the share.
    double first = -1.0;
    double share = 0.0;
    return TriangulateRelief(
        relief, tolerance, [&] { return progress.IsCancelled(); },
        [&](DelaunaySubdivision& mesh) { previews.Put(PreviewEdges(mesh)); }, ReliefScan::MaximumTree,
        [&](double largest) {
            if (first < 0)
                first = largest;
            // The largest error may rise a little as the box's sides are
            // covered: the bar stays where it was.
            share = std::max(share, RefinedShare(first, largest, tolerance));
            // A share of 0.5 between 0.1 and 0.9 sets 0.1 + 0.8 * 0.5 = 0.5.
            progress.SetFraction(from + (to - from) * share);
        });
}

bool WriteMeshOnWorker(DelaunaySubdivision& mesh, bv::FileWriter3d& writer, const std::wstring& path,
                       bv::progress& progress, double from, bool& opened)
{
    std::vector<PointTriangle> triangles;
    mesh.GetTriangles(triangles, true);
    // `opened` is set before any return, so the caller can tell a file that would not open from a
    // later failure or a cancel.
    opened = writer.Open(path);
    bool written = opened;
    for (std::size_t k = 0; written && k < triangles.size(); ++k) {
        if (k % relief_mesh_work::kFacetsPerCheck == 0 &&
            !progress.SetFraction(from + (1.0 - from) * double(k) / double(triangles.size())))
            return false;
        const PointTriangle& t = triangles[k];
        written = writer.AddFacet(t.vertex0, t.vertex1, t.vertex2,
                                  relief_mesh_work::FacetNormal(t.vertex0, t.vertex1, t.vertex2));
    }
    // The order matters: Seal is reached only when every facet was written and no cancel came
    // after the loop's last check, up to 4096 facets earlier.
    return written && !progress.IsCancelled() && writer.Seal();
}
