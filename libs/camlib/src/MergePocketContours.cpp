#include "camlib/MergePocketContours.h"

#include <cmath>

#include "BoxIndex.h"
#include "PhaseProgress.h"
#include "PolygonSetTests.h"
#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"
#include "bv/progress.h"

namespace {

using cam::pocketing::AppendOuterPaths;
using cam::pocketing::BoxIndex;
using cam::pocketing::HasArea;
using cam::pocketing::PhaseProgress;

double DistanceXY(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Box corners farther apart than this cannot belong to equal outlines.
constexpr double kDuplicateCornerDistance = 0.1;

}  // namespace

int MergePocketContours(std::vector<CPolyline>& contours, std::shared_ptr<bv::progress> progress)
{
    PhaseProgress phases(progress, 6);
    int count = 0;

    // Phase 1: keep the outlines with area.
    phases.Start(0, static_cast<int>(contours.size()));
    std::vector<CPolyline> kept;
    for (const CPolyline& c : contours) {
        if (phases.StepCancelled())
            return 0;
        if (!c.Empty() && HasArea(clipper_poly2(c)))
            kept.push_back(c);
    }
    phases.EndPhase();
    contours.clear();

    // Phase 2: boxes.
    phases.Start(1, static_cast<int>(kept.size()));
    std::vector<BoundingBox> boxes;
    boxes.reserve(kept.size());
    for (const CPolyline& c : kept) {
        boxes.push_back(c.GetBoundingBox());
        phases.Step();
    }
    phases.EndPhase();

    // Phase 3: duplicates; of equal outlines the first survives.
    // Boxes with corners that close overlap the box grown by that distance, so the
    // index finds every candidate.
    phases.Start(2, static_cast<int>(kept.size()));
    const BoxIndex keptIndex(boxes);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (phases.StepCancelled())
            return 0;
        if (kept[i].Empty())
            continue;
        const clipper_poly2 seti(kept[i]);
        BoundingBox near = boxes[i];
        near.InflateXY(kDuplicateCornerDistance);
        for (std::size_t j : keptIndex.Overlapping(near)) {
            if (j <= i || kept[j].Empty())
                continue;
            if (DistanceXY(boxes[i].GetMin(), boxes[j].GetMin()) > kDuplicateCornerDistance ||
                DistanceXY(boxes[i].GetMax(), boxes[j].GetMax()) > kDuplicateCornerDistance)
                continue;
            if (seti.Equals(clipper_poly2(kept[j]))) {
                kept[j].Clear();
                ++count;
            }
        }
        contours.push_back(kept[i]);
    }
    phases.EndPhase();

    // Phase 4: the polygon sets and boxes of the survivors.
    phases.Start(3, static_cast<int>(contours.size()));
    std::vector<clipper_poly2> sets;
    sets.reserve(contours.size());
    boxes.clear();
    for (const CPolyline& c : contours) {
        sets.emplace_back(c);
        boxes.push_back(c.GetBoundingBox());
        phases.Step();
    }
    phases.EndPhase();

    // Phase 5: unite partly overlapping outlines. A merged set may absorb earlier as
    // well as later sets; nested outlines and unions that enclose a hole stay apart.
    // The partners of set i are walked in ascending order among the sets whose boxes
    // meet box i; when box i grows, the sets it newly meets further on join the walk.
    phases.Start(4, static_cast<int>(sets.size()));
    BoxIndex index(std::move(boxes));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (phases.StepCancelled())
            return 0;
        if (sets[i].IsEmpty())
            continue;
        std::vector<std::size_t> partners = index.Overlapping(index.Box(i));
        for (std::size_t k = 0; k < partners.size(); ++k) {
            if (phases.Cancelled())
                return 0;
            const std::size_t j = partners[k];
            if (j == i || sets[j].IsEmpty())
                continue;
            clipper_poly2 united = sets[j].Union(sets[i]);
            if (united.Size() != 1)
                continue;
            if (sets[j].Contains(sets[i]) || sets[i].Contains(sets[j]))
                continue;
            sets[i] = std::move(united);
            BoundingBox grown = index.Box(i);
            grown.Extend(index.Box(j));
            index.Grow(i, grown);
            sets[j].Clear();
            ++count;
            partners.resize(k + 1);
            for (std::size_t m : index.Overlapping(grown))
                if (m > j)
                    partners.push_back(m);
        }
    }
    phases.EndPhase();

    // Phase 6: read the outer paths back.
    contours.clear();
    phases.Start(5, static_cast<int>(sets.size()));
    for (const clipper_poly2& set : sets) {
        if (phases.StepCancelled())
            return 0;
        AppendOuterPaths(set, contours);
    }
    phases.EndPhase();
    phases.Finish();
    return count;
}
