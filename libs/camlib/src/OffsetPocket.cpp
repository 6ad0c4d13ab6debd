/*
 * Turns pocket outlines into ordered chains of offset rings in four progress phases: merge the
 * outlines, load them into the clipper, build a polygon tree, then clear each top-level polygon.
 * Chains gather in a local list and reach paths only after the last cancel check, so a cancelled
 * run adds nothing. done becomes true on completion and on cancel, but stays false when an
 * exception leaves Run.
 */
#include "camlib/OffsetPocket.h"

#include <utility>

#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"
#include "camlib/MergePocketContours.h"
#include "camlib/SimpleLinker.h"

OffsetPocket::OffsetPocket(const std::vector<CPolyline2d>& regions) : regions(regions) {}

bool OffsetPocket::Run()
{
    done = false;
    CheckRingSpacing(firstOffset, stepover);
    if (!progress)
        progress = bv::progress::Create();
    progress->CreateChildren(4);
    // A phase's SetSteps clears its child's own cancel flag, so a cancel is read from
    // the parent, which keeps it.
    auto cancelled = [this] {
        if (!progress->IsCancelled())
            return false;
        done = true;
        return true;
    };

    std::vector<CPolyline> merged(regions.begin(), regions.end());
    MergePocketContours(merged, progress->GetChild(0));
    progress->GetChild(0)->SetFraction(1.0);
    if (cancelled())
        return false;

    auto child = progress->GetChild(1);
    child->SetSteps(static_cast<int>(merged.size()));
    ClipperLib::Clipper clipper;
    for (const CPolyline& outline : merged) {
        child->Step();
        clipper.AddPath(clipper_poly2::PolylineToPath(outline), ClipperLib::ptSubject, true);
    }
    child->Finish();
    if (cancelled())
        return false;

    child = progress->GetChild(2);
    child->SetSteps(1);
    ClipperLib::PolyTree tree;
    // Even-odd filling lets nesting depth decide what is cleared: of three outlines inside one
    // another, the area within only the outermost is cleared, the area within two is an island,
    // and the area within all three is cleared again.
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    child->Finish();

    const std::vector<const ClipperLib::PolyNode*> polygons = TopLevelPolygons(tree);
    child = progress->GetChild(3);
    child->SetSteps(static_cast<int>(polygons.size()));
    std::vector<RingChain> chains;
    for (const ClipperLib::PolyNode* polygon : polygons) {
        ClearPolygon(*polygon, firstOffset, stepover, tolerance, chains, progress.get());
        child->Step();
        // ClearPolygon returns without a result code when cancelled, so the flag is read after
        // each polygon.
        if (cancelled())
            return false;
    }
    child->SetFraction(1.0);

    OrderPathGroups(chains, progress.get());
    if (cancelled())
        return false;
    paths.insert(paths.end(), std::make_move_iterator(chains.begin()), std::make_move_iterator(chains.end()));
    progress->Finish();
    done = true;
    return true;
}
