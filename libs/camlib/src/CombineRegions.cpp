/*
 * Builds the area to machine from two sets of outlines by boolean operations: each set's
 * boundaries are united, the two unions intersected, and the islands of both sets cut out last.
 * The resulting loops are appended to outers or islands, which are not cleared first.
 */
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"
#include "bv/clipper_poly2.h"

namespace {

constexpr double kSimplifyTolerance = 1e-8;

clipper_poly2 AsArea(const CPolylinef& outline)
{
    CPolyline polyline(outline);
    polyline.Simplify(kSimplifyTolerance);
    return clipper_poly2(polyline);
}

clipper_poly2 UniteOutlines(const std::vector<CPolylinef>& outlines, bv::progress& progress)
{
    clipper_poly2 area;
    for (const CPolylinef& outline : outlines) {
        area = area.Union(AsArea(outline));
        progress.Step();
    }
    return area;
}

}  // namespace

void CombineRegions(const MachineRegion::Polylines& setupRegion, const MachineRegion::Polylines& ownRegion,
                    std::vector<CPolyline>& outers, std::vector<CPolyline>& islands,
                    const std::shared_ptr<bv::progress>& progress)
{
    // One step per outline in the four lists, matching the Step calls below; a new pass over
    // outlines must be counted here too.
    progress->SetSteps(static_cast<int>(setupRegion.boundaries.size() + setupRegion.islands.size() +
                                        ownRegion.boundaries.size() + ownRegion.islands.size()));
    clipper_poly2 area = UniteOutlines(setupRegion.boundaries, *progress);
    const clipper_poly2 own = UniteOutlines(ownRegion.boundaries, *progress);
    // Without this test an own region lacking boundaries would intersect with an empty area and
    // leave nothing.
    if (ownRegion.HasBoundary())
        area = area.Intersection(own);
    for (const auto* islandList : {&setupRegion.islands, &ownRegion.islands}) {
        for (const CPolylinef& island : *islandList) {
            area = area.Difference(AsArea(island));
            progress->Step();
        }
    }
    CPolyline polyline;
    bool hole = false;
    for (int i = 0; area.GetPolyline(i, polyline, hole); ++i)
        (hole ? islands : outers).push_back(polyline);
    progress->MarkDone();
}
