// What a raster run does to its dropped passes before they are linked: the
// top clamp, the two exclusions and the cutting into paths.
#include <cmath>

#include "RasterFilters.h"
#include "camlib/bvOpParallelFinish.h"

void bvOpParallelFinish::ClampToTop(ProjectedPointList& pass, double z)
{
    for (ProjectedPoint* p : pass)
        if (static_cast<double>(p->p.z) > z)
            p->p.z = static_cast<float>(z);
}

void bvOpParallelFinish::ExcludeTopPoints(ProjectedPointList& pass, double z)
{
    for (ProjectedPoint* p : pass)
        if (static_cast<double>(p->p.z) >= z)
            p->SetExcluded(true);
}

void bvOpParallelFinish::ExcludeSteepPoints(ProjectedPointList& pass) const
{
    raster_detail::SteepPointFilter<ProjectedPoint*> filter(limitSurfaceAngle, maxAngle);
    const auto keep = [](ProjectedPoint*) {};
    for (ProjectedPoint* p : pass)
        filter.Add(p, keep);
    filter.EndChain(keep);
}

namespace {

// Paths as lists of the pass's own points.
struct PathLists {
    std::vector<ProjectedPointList>& paths;
    void Start(ProjectedPoint* p) { paths.emplace_back().push_back(p); }
    void Add(ProjectedPoint* p) { paths.back().push_back(p); }
};

} // namespace

void bvOpParallelFinish::SplitPaths(ProjectedPointList& pass, std::vector<ProjectedPointList>& paths, double step)
{
    PathLists sink{paths};
    raster_detail::PathSplitter<ProjectedPoint*, PathLists> splitter(step, sink);
    if (!paths.empty() && !paths.back().empty())
        splitter.ContinueAfter(Point(paths.back().back()->p));
    for (ProjectedPoint* p : pass)
        splitter.Add(p);
    splitter.EndChain();
}
