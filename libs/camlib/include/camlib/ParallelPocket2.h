#pragma once
// Zig-zag clearing of one pocket region with passes at any angle, centred in the
// region's extent.

#include <cstdint>
#include <memory>
#include <vector>

#include "bv/Polyline.h"

namespace bv {
class progress;
}

namespace cam {

// Input and output of one run. Unlike the axis-parallel form's record, an outline
// left with fewer than 3 points after simplification is not kept.
class ParallelPocketData {
public:
    std::vector<CPolyline> contours;  // outer outlines counter-clockwise, islands clockwise
    std::vector<CPolyline> paths;     // the result, emptied by every run

    void Clear();
    void AddOuter(const CPolyline& outline);
    void AddIsland(const CPolyline& outline);
    void Add(const CPolyline& outline, bool island);

    int PathCount() const { return static_cast<int>(paths.size()); }
    const CPolyline& Path(int i) const { return paths[static_cast<std::size_t>(i)]; }
};

// Fills data.paths and returns their number. The passes lie `stepover` apart and
// run at `angle` degrees clockwise from the X axis (90 gives passes parallel to Y).
// With addContours the input outlines follow, each closed. The progress (may be
// null) receives steps during the walk and ends at 1; it is not polled for a
// cancel. Logs the run time at info level. Throws bv::Exception when the step-over
// is not a positive finite number or the region would need more than a million passes.
uint64_t ParallelPocket2(ParallelPocketData& data, double stepover, double angle, bool addContours,
                         std::shared_ptr<bv::progress> progress);

}  // namespace cam
