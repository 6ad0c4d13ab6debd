/*
 * Clears outlines with passes at an angle, centred across the region. The outlines are turned by
 * the angle rather than the passes, so crossing and walking deal with passes parallel to X, and
 * the finished paths are turned back by the same angle. Add the contours first, then call
 * ParallelPocket2, which replaces data.paths.
 */
#include "camlib/ParallelPocket2.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <spdlog/spdlog.h>

#include "ParallelPocketCore.h"
#include "bv/BoundingBox.h"
#include "bv/PerfTimer.h"
#include "bv/progress.h"

namespace cam {

void ParallelPocketData::Clear()
{
    contours.clear();
    paths.clear();
}

// The last true drops an outline left with fewer than three points after simplifying.
void ParallelPocketData::AddOuter(const CPolyline& outline) { AppendContour(contours, outline, false, true); }

void ParallelPocketData::AddIsland(const CPolyline& outline) { AppendContour(contours, outline, true, true); }

void ParallelPocketData::Add(const CPolyline& outline, bool island)
{
    island ? AddIsland(outline) : AddOuter(outline);
}

namespace {

// Passes parallel to X centred in the box's height, there and back in pairs while
// the pair's first pass lies below the top.
std::vector<PathPointList> MakeCentredPasses(const BoundingBox& box, double stepover, bv::progress* cancel)
{
    const Point m = box.GetMin();
    const double width = box.GetSize().x;
    const double height = box.GetSize().y;
    // The rest left by whole stepovers is halved so that the margins match: height 10 and stepover
    // 3 leave 1, so passes lie at 0.5, 3.5, 6.5 and 9.5.
    const double remainder = height - stepover * std::floor(height / stepover);
    std::vector<PathPointList> passes;
    for (double o = stepover > remainder ? remainder / 2 : 0.0; height > o; o += 2 * stepover) {
        if (cancel && passes.size() % 4096 == 0 && cancel->IsCancelled())
            return {};
        passes.push_back(MakePassList(Point(m.x, m.y + o, m.z), Point(m.x + width, m.y + o, m.z)));
        passes.push_back(
            MakePassList(Point(m.x + width, m.y + o + stepover, m.z), Point(m.x, m.y + o + stepover, m.z)));
    }
    return passes;
}

}  // namespace

uint64_t ParallelPocket2(ParallelPocketData& data, double stepover, double angle, bool addContours,
                         std::shared_ptr<bv::progress> progress)
{
    bv::PerfTimer timer;
    timer.Start();
    CheckStepover(stepover, "cam::ParallelPocket2");
    data.paths.clear();

    OutlineLists outlines = BuildOutlineLists(data.contours, angle);
    if (outlines.outerPoints == 0)
        return 0;
    const BoundingBox& box = outlines.grownBox;
    CheckPassCount(box.GetSize().x, box.GetSize().y, stepover, "cam::ParallelPocket2");

    // A cancel leaves no paths: the caller sees the run cancelled.
    std::vector<PathPointList> passes = MakeCentredPasses(box, stepover, progress.get());
    if (!CrossPassesWithOutlines(passes, outlines.lists, true, progress.get()))
        return 0;

    if (progress) {
        // The crossings have been added to the passes by now and count as steps. The sum is kept
        // in 64 bits and capped before it is narrowed to int.
        int64_t steps = outlines.inputPoints;
        for (const PathPointList& pass : passes)
            steps += static_cast<int64_t>(pass.size());
        progress->SetSteps(static_cast<int>(std::min<int64_t>(steps, INT_MAX)));
    }
    WalkPaths(passes, data.paths, progress.get());
    if (progress)
        progress->Finish();
    for (CPolyline& path : data.paths)
        for (int i = 0; i < path.Size(); ++i)
            path.At(i).RotateZDegrees(-angle);
    // data.contours was not turned, as BuildOutlineLists works on copies, so the closed outlines
    // go in after the paths are turned back.
    if (addContours)
        AppendClosedContours(data.contours, data.paths);
    spdlog::info("cam::ParallelPocket2 completed in {} seconds", timer.Seconds());
    return data.paths.size();
}

}  // namespace cam
