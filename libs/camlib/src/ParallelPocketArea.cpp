/*
 * Clears pockets given as a loose set of outlines: BuildPocketRegions yields regions of an outer
 * outline with its islands, and these are cleared one after another with ParallelPocket2. The
 * resulting paths are joined in region order, and progress is split between building the regions
 * and clearing them.
 */
#include "camlib/ParallelPocketArea.h"

#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "camlib/ParallelPocket2.h"

namespace cam {

namespace {

void ClearPocketRegion(const pocket_region& region, double spacing, double angle, std::vector<CPolyline>& paths,
                       std::shared_ptr<bv::progress> progress)
{
    ParallelPocketData data;
    data.AddOuter(CPolyline(region.outer));
    for (const CPolyline2d& island : region.islands)
        data.AddIsland(CPolyline(island));
    // False leaves the closed outlines out of the result.
    ParallelPocket2(data, spacing, angle, false, std::move(progress));
    for (int i = 0; i < data.PathCount(); ++i)
        paths.push_back(data.Path(i));
}

}  // namespace

parallel_pocket_area::parallel_pocket_area(std::vector<CPolyline> outlines)
    : progress(bv::progress::Create()), contours(std::move(outlines))
{
}

parallel_pocket_area::parallel_pocket_area(const std::vector<CPolyline2d>& outlines)
    : progress(bv::progress::Create()), contours(outlines.begin(), outlines.end())
{
}

// Results are gathered in a local list and moved over at the end, so when a step throws, paths is
// empty and done is false.
bool parallel_pocket_area::Compute()
{
    paths.clear();
    done = false;
    if (!progress)
        progress = bv::progress::Create();
    progress->CreateChildren(2);
    const std::vector<pocket_region> regions = BuildPocketRegions(contours, 0, tolerance, progress->GetChild(0));
    const std::shared_ptr<bv::progress> clearing = progress->GetChild(1);
    clearing->CreateChildren(static_cast<int>(regions.size()));
    std::vector<CPolyline> cleared;
    for (std::size_t i = 0; i < regions.size(); ++i)
        ClearPocketRegion(regions[i], spacing, angle, cleared, clearing->GetChild(static_cast<int>(i)));
    paths = std::move(cleared);
    progress->MarkDone();
    done = true;
    return !progress->IsCancelled();
}

}  // namespace cam
