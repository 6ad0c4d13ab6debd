/*
 * Clears outlines with straight passes, parallel to X or to Y, linked into zig-zag paths. Contours
 * are gathered first with Add; ParallelPocket then lays passes over the grown box of the outlines,
 * crosses them with the outlines and walks the crossings into data.paths, replacing what was
 * there. Passes come from a fixed stepover or from a caller's list of coordinates, and the shared
 * cam functions do the crossing and walking.
 */
#include "camlib/ParallelPocket.h"

#include "ParallelPocketCore.h"
#include "bv/BoundingBox.h"
#include "bv/progress.h"

using cam::PathPointList;

void ParallelPocketData::Clear()
{
    contours.clear();
    paths.clear();
}

void ParallelPocketData::AddOuter(const CPolyline& outline) { cam::AppendContour(contours, outline, false, false); }

void ParallelPocketData::AddIsland(const CPolyline& outline) { cam::AppendContour(contours, outline, true, false); }

void ParallelPocketData::Add(const CPolyline& outline, bool island)
{
    island ? AddIsland(outline) : AddOuter(outline);
}

namespace {

// The stepping frame of the passes over the grown box.
struct PassFrame {
    Point origin;
    Point step;
    Point span;
    double limit = 0.0;
};

// Horizontal passes start at the lower left and step up; vertical ones start at the top left, run
// down and step right. In both, an outer outline walked forward from the end of an even pass leads
// towards the next pass, which WalkPaths relies on.
PassFrame MakeFrame(const BoundingBox& box, bool horizontal)
{
    const Point m = box.GetMin();
    const Point s = box.GetSize();
    if (horizontal)
        return {m, Point(0, 1, 0), Point(s.x, 0, 0), s.y};
    return {Point(m.x, m.y + s.y, m.z), Point(1, 0, 0), Point(0, -s.y, 0), s.x};
}

void AddPass(std::vector<PathPointList>& passes, const PassFrame& frame, double offset, bool alongSpan)
{
    const Point from = frame.origin + frame.step * offset;
    const Point to = from + frame.span;
    passes.push_back(alongSpan ? cam::MakePassList(from, to) : cam::MakePassList(to, from));
}

// Pairs of passes, there and back, while the pair's first pass lies inside the box.
std::vector<PathPointList> MakePassesByStep(const PassFrame& frame, double stepover, bv::progress* cancel)
{
    std::vector<PathPointList> passes;
    // With a limit of 7 and a stepover of 3 the pairs are 0, 3 and 6, 9. The pass at 9 lies
    // outside the box, meets no outline and yields no path.
    for (double d = 0.0; frame.limit > d;) {
        if (cancel && passes.size() % 4096 == 0 && cancel->IsCancelled())
            return {};
        AddPass(passes, frame, d, true);
        d += stepover;
        AddPass(passes, frame, d, false);
        d += stepover;
    }
    return passes;
}

std::vector<PathPointList> MakePassesAtOffsets(PassFrame frame, bool horizontal, const std::vector<double>& values)
{
    (horizontal ? frame.origin.y : frame.origin.x) = 0.0;
    std::vector<PathPointList> passes;
    for (double value : values) {
        if (!(value < frame.limit))
            break;
        AddPass(passes, frame, value, passes.size() % 2 == 0);
    }
    return passes;
}

}  // namespace

uint64_t ParallelPocket(ParallelPocketData& data, double stepover, bool horizontal,
                        const std::vector<double>* passCoordinates, bool addContours, bv::progress* cancel)
{
    if (!passCoordinates)
        cam::CheckStepover(stepover, "ParallelPocket");
    data.paths.clear();
    cam::OutlineLists outlines = cam::BuildOutlineLists(data.contours, 0.0);
    if (outlines.outerPoints == 0)
        return 0;
    const BoundingBox& box = outlines.grownBox;
    const PassFrame frame = MakeFrame(box, horizontal);
    // A stepover of 0 for given coordinates skips the pass count, but the check for finite sizes
    // still runs.
    cam::CheckPassCount(box.GetSize().x + box.GetSize().y, frame.limit, passCoordinates ? 0.0 : stepover, "ParallelPocket");
    std::vector<PathPointList> passes =
        passCoordinates ? MakePassesAtOffsets(frame, horizontal, *passCoordinates) : MakePassesByStep(frame, stepover, cancel);
    if (!cam::CrossPassesWithOutlines(passes, outlines.lists, horizontal, cancel))
        return 0;
    cam::WalkPaths(passes, data.paths, cancel);
    if (cancel && cancel->IsCancelled()) {
        // The walk may have stored some paths before the cancel; the caller gets none of them.
        data.paths.clear();
        return 0;
    }
    if (addContours)
        cam::AppendClosedContours(data.contours, data.paths);
    return data.paths.size();
}
