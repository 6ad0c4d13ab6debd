/*
 * Joins two path points with a move, or returns false to refuse it. The strategies share one Link
 * call: refuse outright, go straight, follow the dropped samples between the points, or cross over
 * them at one height. The last two take their limits and region from an OpPathContext, passed as a
 * bare pointer that must be non-null and stay valid while they link. A refusal leaves the points
 * already in the output as they were.
 */
#include "camlib/LinkMethods.h"

#include <algorithm>
#include <cmath>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/MachineRegion.h"
#include "camlib/OpPathContext.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/cl_geometry.h"

namespace {

// The dropped samples of one link, on the process heap, released however the
// link ends.
class LinkSamples {
public:
    ~LinkSamples()
    {
        heap.FreeAll(list);
        list.clear();
    }
    void Sample(const OpPathContext& c, const Point& from, const Point& to)
    {
        SampleSegment(c.geometry.get(), heap, list, from, to, c.sampleStep, c.cutter, c.floorZ);
    }

    PointHeap heap;
    ProjectedPointList list;
};

bool InRegion(const OpPathContext& c, const Point& p)
{
    // A context without a region allows no link: it cannot say where the tool may go.
    return c.region != nullptr && c.region->IsInside(p);
}

} // namespace

bool NoLinker::Link(const Point&, const Point&, CPolyline&)
{
    return false;
}

bool DirectLinker::Link(const Point& from, const Point& to, CPolyline& out)
{
    if (from.Distance(to) > maxDistance)
        return false;
    // A maxZStep of zero or less turns the height test off, leaving distance as the only limit.
    if (maxZStep > 0.0 && std::fabs(from.z - to.z) > maxZStep)
        return false;
    out.Add(from);
    out.Add(to);
    return true;
}

bool ParallelPathLinker::Link(const Point& from, const Point& to, CPolyline& out)
{
    // Each axis is limited on its own: with both limits at 5, a step of (4, 4) passes though it is
    // about 5.66 long.
    if (std::fabs(from.x - to.x) > maxDX || std::fabs(from.y - to.y) > maxDY)
        return false;
    const OpPathContext& c = *context;
    // Points before this index belong to the caller: the clamping below skips them, and a refusal
    // cuts back to here.
    const int given = out.Size();
    {
        LinkSamples samples;
        samples.Sample(c, from, to);
        RefinePointList(c.geometry.get(), samples.heap, samples.list, c.refineTolerance, c.cutter, c.floorZ,
                        bv::progress::Create());
        CopyPointRange(samples.list.begin(), samples.list.end(), out);
    }
    // With ends at 4 and 6 and topZ at 10, a sample at 1 is raised to 4 and one at 12 lowered to
    // 10. The cap comes second, so topZ wins if both ends lie above it.
    const double z0 = std::min(from.z, to.z);
    for (int i = given; i < out.Size(); ++i) {
        Point& p = out.At(i);
        if (p.z < z0)
            p.z = z0;
        if (p.z > c.topZ)
            p.z = c.topZ;
        // Tested after clamping, so the region is asked about the height the tool will really
        // have.
        if (!InRegion(c, p)) {
            out.points.resize(static_cast<std::size_t>(given));
            return false;
        }
    }
    out.Simplify(c.simplifyTolerance);
    return true;
}

bool ClearanceLinker::Link(const Point& from, const Point& to, CPolyline& out)
{
    const OpPathContext& c = *context;
    // Ends at 2 and 5 with a clearance of 3 give h = 8; a sample at exactly 8 still passes, a
    // higher one refuses the link.
    const double h = std::max(from.z, to.z) + clearance;
    if (h > c.topZ)
        return false;
    LinkSamples samples;
    samples.Sample(c, from, to);
    // Built apart from out, so that a refusal partway through the samples needs no undoing.
    CPolyline crossing;
    crossing.Reserve(samples.list.size() + 2);
    crossing.Add(from);
    for (const ProjectedPoint* s : samples.list) {
        if (s->IsMarked() || static_cast<double>(s->p.z) > h)
            return false;
        const Point above(s->p.x, s->p.y, h);
        if (!InRegion(c, above))
            return false;
        crossing.Add(above);
    }
    crossing.Add(to);
    crossing.Simplify(c.simplifyTolerance);
    out.Append(crossing);
    return true;
}

std::shared_ptr<link_method> MakeNoLinker()
{
    return std::make_shared<NoLinker>();
}

std::shared_ptr<link_method> MakeDirectLinker(double maxDistance, double maxZStep)
{
    return std::make_shared<DirectLinker>(maxDistance, maxZStep);
}

std::shared_ptr<link_method> MakeParallelPathLinker(const OpPathContext* context, double maxDX, double maxDY)
{
    return std::make_shared<ParallelPathLinker>(context, maxDX, maxDY);
}

std::shared_ptr<link_method> MakeClearanceLinker(const OpPathContext* context, double clearance)
{
    return std::make_shared<ClearanceLinker>(context, clearance);
}
