/*
 * Turns closed outlines into pocket-clearing moves and stores the operation's settings as JSON.
 * Generate shifts the contours by the origin, flattens them to 2D regions, has OffsetPocket build
 * chains of rings from them, and repeats the rings at the heights given by DepthPasses. The moves
 * are emptied at the start and MarkCalculated() is reached only after the last ring, so a failed
 * or cancelled run is not marked as a result.
 */
#include "camlib/bvOpPocket.h"

#include <algorithm>

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/progress.h"
#include "camlib/OffsetPocket.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolpathMemory.h"
#include "camlib/bvOpContour.h"

namespace {
constexpr double kOutlineSimplification = 0.004;
}  // namespace

bvOpPocket::bvOpPocket()
{
    tool = GetDefaultTool();
    rpm = 1000;
}

void bvOpPocket::SetStepdown(const Dimension& value)
{
    stepdown = value;
    Invalidate();
}

void bvOpPocket::SetStepover(const Dimension& value)
{
    stepover = value;
    Invalidate();
}

bool bvOpPocket::Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress)
{
    // The old result goes before the first check, so a return for lack of a usable tool does not
    // leave earlier moves behind.
    Invalidate();
    moves.clear();
    progress->SetSteps(1);
    if (!HasUsableTool(tool, GetDisplayName()))
        return false;
    RequirePositiveStep(stepover, "step-over");
    RequirePositiveStep(stepdown, "step-down", true);

    // Starts at the top of the box and sinks to the lowest contour point, giving one floor shared
    // by the whole set of regions. With no contours it stays at the top.
    double bottom = box.max.z;
    std::vector<CPolyline2d> regions;
    for (const OpContour& contour : contours) {
        CPolylinef path = contour.path;
        path.Translate(Pointf(-origin.x, -origin.y, -origin.z));
        path.Simplify(kOutlineSimplification);
        CPolyline2d region;
        for (const Pointf& p : path.points) {
            region.Add(Point2d(p.x, p.y));
            bottom = std::min(bottom, static_cast<double>(p.z));
        }
        regions.push_back(std::move(region));
    }
    // The floor may not go below the box. With a box from -10 to 0, contour points at -4 and -6
    // give -6, while a point at -15 gives -10.
    bottom = std::max(bottom, box.min.z);

    // The rings, then the passes down through them.
    progress->CreateChildren(2);
    OffsetPocket clearing(regions);
    // Half the diameter keeps the first ring one cutter radius from the outline: a 6 mm tool gives
    // 3.
    clearing.firstOffset = tool->GetDiameterMM() / 2.0;
    clearing.stepover = stepover.GetMM();
    clearing.tolerance = GetTolerance().GetMM();
    clearing.progress = progress->GetChild(0);
    if (!clearing.Run() || progress->IsCancelled())
        return false;

    // Each ring chain is cut to full depth before the cutter moves to the next.
    const double step = stepdown.IsSet() ? stepdown.GetMM() : BV_UNSET_VALUE;
    const DepthPasses heights(box.max.z, bottom, step);
    // Counts with the same two-point test as the cutting loop below, so the memory estimate and
    // the progress divisor match what is cut. The division by rings cannot meet zero, because
    // reaching it takes a ring that was counted here.
    double ringPoints = 0.0, rings = 0.0;
    for (const RingChain& chain : clearing.paths)
        for (const CPolyline2d& ring : chain)
            if (ring.Size() >= 2) {
                ringPoints += ring.Size();
                rings += 1.0;
            }
    // Rings are repeated at each depth, so the totals are multiplied by the pass count: two rings
    // of 50 points at 3 depths ask for 300 points and 24 moves.
    RequireToolpathMemory(GetDisplayName(), ringPoints * heights.Count(), 4.0 * rings * heights.Count());
    const std::shared_ptr<bv::progress> passing = progress->GetChild(1);
    double ringsDone = 0.0;
    for (const RingChain& chain : clearing.paths)
        for (const CPolyline2d& ring : chain) {
            if (ring.Size() < 2)
                continue;
            // The count is raised after its use, so the fraction covers finished rings: with four
            // rings the reports are 0, 0.25, 0.5 and 0.75.
            passing->SetFraction(ringsDone++ / rings);
            for (double i = 0.0; i < heights.Count(); ++i) {
                if (progress->IsCancelled()) {
                    // Drops the passes already appended, so a cancelled run does not hand back
                    // half a pocket.
                    ReleaseMoves(moves);
                    return false;
                }
                const double z = heights.At(i);
                CPolyline pass;
                for (const Point2d& p : ring.points)
                    pass.Add(Point(p.x, p.y, z));
                AppendPass(moves, pass);
            }
        }
    progress->Finish();
    MarkCalculated();
    return true;
}

json_value bvOpPocket::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value);
    WriteEnabled(value, enabled);
    // Step-down and step-over each keep a key of their own: older files wrote the
    // step-over over the step-down, which cut each pass as deep as a step-over.
    WriteStepdownOrUnset(value, stepdown);
    value["stepover"].SetDouble(stepover.GetMM());
    value["entryAngle"].SetDouble(entryAngle);
    WriteContours(value);
    return value;
}

bool bvOpPocket::FromJSON(const json_value& value)
{
    ReadSharedKeys(value);
    ReadEnabled(value, enabled);
    // The presence of "stepover" tells the two file layouts apart. With it, both keys are read for
    // themselves; with "stepdown" alone, ReadStepKeys sorts out what the single value means.
    if (value.HasMember("stepover")) {
        ReadStepdownOrUnset(value, stepdown);
        double mm = stepover.GetMM();
        if (ReadCheckedLength(value, "stepover", mm, LengthRule::kPositive))
            stepover = Dimension::FromMM(mm);
    } else if (value.HasMember("stepdown")) {
        // The current values go in as starting points, so a step that ReadStepKeys leaves alone
        // comes back unchanged.
        double down = stepdown.IsSet() ? stepdown.GetMM() : BV_UNSET_VALUE;
        double over = stepover.GetMM();
        ReadStepKeys(value, down, over, true, "Pocket");
        stepover = Dimension::FromMM(over);
        // The unset marker must not become a length, so in that case the step-down keeps its
        // state.
        if (down != BV_UNSET_VALUE)
            stepdown = Dimension::FromMM(down);
    }
    ReadFiniteNumber(value, "entryAngle", entryAngle);
    // Emptied first so that contours from before the load do not stay beside those from the file.
    contours.clear();
    ReadContours(value);
    return true;
}
