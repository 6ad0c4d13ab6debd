// Clean-up of one outline list of the pocket nesting tree: outlines without area
// and duplicates go, partly overlapping outlines become one, nested ones stay apart.

#include <cstddef>

#include "BoxIndex.h"
#include "InternalCheck.h"
#include "PhaseProgress.h"
#include "PolygonSetTests.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"

namespace pocket_sort {

namespace {

using cam::pocketing::AppendOuterPaths;
using cam::pocketing::BoxIndex;
using cam::pocketing::HasArea;
using cam::pocketing::PhaseProgress;

std::vector<BoundingBox> OutlineBoxes(const std::vector<CPolyline>& list)
{
    std::vector<BoundingBox> boxes;
    boxes.reserve(list.size());
    for (const CPolyline& p : list)
        boxes.push_back(p.GetBoundingBox());
    return boxes;
}

// One pass of merging over the list, with the boxes of the outlines as they stand
// at its start. A union may reach an outline earlier in the list, one that has
// already produced its own union; that outline is absorbed too, with everything
// its union took in, and its union leaves the output. Adds the number of outlines
// emptied to `merged`; false, leaving the list alone, when cancelled.
bool MergePass(std::vector<CPolyline>& list, PhaseProgress& phases, int& merged)
{
    const BoxIndex boxes(OutlineBoxes(list));
    const std::size_t n = list.size();
    std::vector<CPolyline> working = list;
    std::vector<clipper_poly2> unions(n);
    std::vector<std::vector<CPolyline>> outers(n);
    phases.Start(2, static_cast<int>(n));
    for (std::size_t c = 0; c < n; ++c) {
        if (working[c].Empty())
            continue;
        if (phases.StepCancelled())
            return false;
        clipper_poly2 s(working[c]);
        auto empty = [&](std::size_t i) {
            working[i].Clear();
            ++merged;
        };
        auto absorb = [&](std::size_t i, clipper_poly2 partner) {
            if (i < c) {
                CAM_CHECK(!unions[i].IsEmpty(), "an earlier outline absorbed by a union has a union of its own");
                partner = partner.Union(unions[i]);
                unions[i].Clear();
                outers[i].clear();
            }
            s = partner.Union(s);
            empty(i);
        };
        for (std::size_t i : boxes.Overlapping(boxes.Box(c))) {
            if (i == c || working[i].Empty())
                continue;
            clipper_poly2 r(working[i]);
            if (r.Equals(s)) {
                if (i < c)
                    absorb(i, std::move(r));
                else
                    empty(i);
                continue;
            }
            if (!r.Intersects(s))
                continue;
            if (r.Contains(s) || s.Contains(r))
                continue;  // nested outlines stay separate
            absorb(i, std::move(r));
        }
        AppendOuterPaths(s, outers[c]);
        unions[c] = std::move(s);
    }
    list.clear();
    for (std::vector<CPolyline>& paths : outers)
        for (CPolyline& p : paths)
            list.push_back(std::move(p));
    return true;
}

}  // namespace

int NormaliseOutlines(std::vector<CPolyline>& list, std::shared_ptr<bv::progress> progress)
{
    PhaseProgress phases(progress, 3);
    int count = 0;

    // Degenerate outlines.
    phases.Start(0, static_cast<int>(list.size()));
    std::vector<CPolyline> kept;
    for (const CPolyline& p : list) {
        if (phases.StepCancelled())
            return 0;
        if (!p.Empty() && HasArea(clipper_poly2(p)))
            kept.push_back(p);
    }
    phases.EndPhase();
    list.clear();

    // Duplicates: of several equal outlines the first survives.
    const BoxIndex boxes(OutlineBoxes(kept));
    phases.Start(1, static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].Empty())
            continue;
        if (phases.StepCancelled())
            return 0;
        const clipper_poly2 seti(kept[i]);
        for (std::size_t j : boxes.Overlapping(boxes.Box(i))) {
            if (j <= i || kept[j].Empty())
                continue;
            if (seti.Equals(clipper_poly2(kept[j]))) {
                kept[j].Clear();
                ++count;
            }
        }
        list.push_back(kept[i]);
    }
    phases.EndPhase();

    // Merging, repeated until a pass merges nothing: a union grown late in a pass can
    // reach outlines the pass has already walked past, or that its boxes, taken once
    // per pass, screened out.
    // Every pass that merges empties at least one outline, so the passes are bounded.
    const std::size_t passLimit = list.size() + 1;
    for (std::size_t pass = 0;; ++pass) {
        int merged = 0;
        if (!MergePass(list, phases, merged))
            return 0;
        count += merged;
        if (merged == 0 || !CAM_CHECK(pass < passLimit, "outline merging settles"))
            break;
    }
    phases.EndPhase();
    phases.Finish();
    return count;
}

}  // namespace pocket_sort
