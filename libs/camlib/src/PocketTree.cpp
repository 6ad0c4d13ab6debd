// The pocket nesting tree: clean contour and island lists, contours clipped by the
// islands that overlap them partly, one node per contour with its islands.

#include <cmath>
#include <cstddef>

#include <spdlog/spdlog.h>

#include "BoxIndex.h"
#include "PhaseProgress.h"
#include "PolygonSetTests.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"

namespace pocket_sort {

namespace {

using cam::pocketing::AppendOuterPaths;
using cam::pocketing::BoxesOf;
using cam::pocketing::BoxIndex;
using cam::pocketing::HasArea;
using cam::pocketing::PhaseProgress;
using cam::pocketing::SetsOf;
using cam::pocketing::SetBox;

// Outlines this small (in square grid units) are noise of the level slicing.
constexpr double kMinimumArea = 2.0;

// Replaces the outline by the largest piece of its cleaned set, or empties it when
// nothing of area is left. Returns whether it survived.
bool CleanOutline(CPolyline& outline)
{
    const clipper_poly2 cleaned = clipper_poly2::CleanLargest(outline);
    if (cleaned.IsEmpty() || std::fabs(cleaned.GetArea()) <= kMinimumArea) {
        outline.Clear();
        return false;
    }
    bool hole = false;
    cleaned.GetPolyline(0, outline, hole);
    outline.MakeCCW();
    return true;
}

// Removes the emptied outlines, keeping the order of the rest; returns how many went.
std::size_t RemoveEmpty(std::vector<CPolyline>& list)
{
    const std::size_t before = list.size();
    std::erase_if(list, [](const CPolyline& p) { return p.Empty(); });
    return before - list.size();
}

}  // namespace

pocket_list BuildPocketTree(std::vector<CPolyline> contours, std::vector<CPolyline> islands,
                            std::shared_ptr<bv::progress> progress)
{
    pocket_list result;
    if (contours.empty())
        return result;
    if (!progress)
        progress = bv::progress::Create();
    progress->CreateChildren(2);

    for (CPolyline& c : contours)
        CleanOutline(c);
    for (CPolyline& island : islands)
        CleanOutline(island);
    const std::size_t removedIslands = RemoveEmpty(islands);
    const std::size_t removedContours = RemoveEmpty(contours);
    spdlog::info("pocket_sort::BuildPocketTree: Removed contours: {} ({} remain), Removed islands {} ({} remain)",
                 removedContours, contours.size(), removedIslands, islands.size());

    ClipContoursByIslands(contours, islands, progress->GetChild(0));
    if (progress->IsCancelled())
        return result;

    for (CPolyline& c : contours) {
        clipper_poly2 set(c);
        if (!HasArea(set))
            continue;
        result.push_back(std::make_shared<pocket_node>(std::move(c), std::move(set)));
    }
    AttachIslands(result, std::move(islands), progress->GetChild(1));
    progress->Finish();
    return result;
}

int ClipContoursByIslands(std::vector<CPolyline>& contours, std::vector<CPolyline>& islands,
                          std::shared_ptr<bv::progress> progress)
{
    PhaseProgress phases(progress, 3);
    NormaliseOutlines(contours, phases.Child(0));
    if (phases.Cancelled())
        return 0;
    NormaliseOutlines(islands, phases.Child(1));
    if (phases.Cancelled())
        return 0;

    const std::vector<clipper_poly2> islandSets = SetsOf(islands);
    const BoxIndex islandIndex(BoxesOf(islandSets));

    phases.Start(2, static_cast<int>(contours.size()));
    int count = 0;
    std::vector<CPolyline> clipped;
    for (const CPolyline& contour : contours) {
        clipper_poly2 a(contour);
        // The box of the whole contour still bounds it after islands are cut away.
        const BoundingBox box = SetBox(a);
        bool changed = false;
        for (std::size_t k : islandIndex.Overlapping(box)) {
            const clipper_poly2& b = islandSets[k];
            if (!b.Intersects(a))
                continue;
            if (b.Equals(a)) {
                a.Clear();
                changed = true;
                break;
            }
            if (b.Contains(a) || a.Contains(b))
                continue;  // a pocket in an island stays whole; an island inside is attached later
            a = a.Difference(b);
            changed = true;
        }
        count += changed ? 1 : 0;
        AppendOuterPaths(a, clipped);
        if (phases.StepCancelled())
            return 0;
    }
    phases.EndPhase();
    contours = std::move(clipped);
    return count;
}

void AttachIslands(pocket_list& nodes, std::vector<CPolyline> islands, std::shared_ptr<bv::progress> progress)
{
    if (!progress)
        progress = bv::progress::Create();
    const std::vector<clipper_poly2> sets = SetsOf(islands);
    const BoxIndex index(BoxesOf(sets));
    // Starting the steps clears this object's own cancel; one seen before stays seen.
    if (progress->IsCancelled())
        return;
    progress->SetSteps(static_cast<int>(nodes.size()));
    for (const std::shared_ptr<pocket_node>& node : nodes) {
        // Apart boxes rule out containment of an island with area; one without area
        // would add nothing to the union either.
        clipper_poly2 united;
        for (std::size_t k : index.Overlapping(SetBox(node->region)))
            if (node->Contains(sets[k]))
                united = united.Union(sets[k]);
        AppendOuterPaths(united, node->islands);
        if (!progress->Step())
            break;
    }
    progress->Finish();
}

}  // namespace pocket_sort
