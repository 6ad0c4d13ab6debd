// Clearing regions from a loose list of closed outlines: simple pieces, merged,
// nested by the even-odd rule.

#include "PhaseProgress.h"
#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"
#include "PolyNodeWalk.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"

namespace {

using cam::pocketing::PhaseProgress;

// A region for every outer polygon of the tree below the node, depth first.
void CollectPocketRegions(const ClipperLib::PolyNode& top, std::vector<cam::pocket_region>& regions)
{
    // The children of an outer polygon are its holes, and their children are outers again, which
    // the walk reaches as regions of their own. Three rings A around B around C give two regions:
    // A with island B, and C with none.
    ForEachPolyNodeDepthFirst(top, [&](const ClipperLib::PolyNode& node, int) {
        if (node.IsHole())
            return;
        cam::pocket_region region;
        region.outer = clipper_poly2::PathToPolyline2d(node.Contour, true);
        region.islands.reserve(node.Childs.size());
        for (const ClipperLib::PolyNode* child : node.Childs)
            region.islands.push_back(clipper_poly2::PathToPolyline2d(child->Contour, true));
        regions.push_back(std::move(region));
    });
}

}  // namespace

// A cancel seen at one of the checks gives an empty list rather than a partial one. The last phase
// makes no check, so its regions are returned regardless.
std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress)
{
    PhaseProgress phases(progress, 5);

    // Simple pieces of every outline.
    phases.Start(0, static_cast<int>(contours.size()));
    std::vector<CPolyline> pieces;
    for (CPolyline outline : contours) {
        if (phases.StepCancelled())
            return {};
        outline.Simplify(tolerance);
        const clipper_poly2 set = clipper_poly2::CleanPieces(outline, tolerance * tolerance);
        CPolyline2d path;
        // One outline may yield several pieces or none; the loop stops at the first index without
        // a polyline.
        for (int k = 0; set.GetPolyline(k, path); ++k) {
            CPolyline piece(path);
            piece.Simplify(tolerance);
            pieces.push_back(std::move(piece));
        }
    }
    phases.EndPhase();
    if (phases.Cancelled())
        return {};

    // Pieces kept separate reach the exclusive-or below unmerged, so an area covered by exactly
    // two of them drops out of the result.
    if (keepSeparate == 0)
        MergePocketContours(pieces, phases.Child(1));
    // Finished directly, since Child does not make this the current phase and EndPhase would act
    // on phase 0 again. It runs even when merging was skipped, so the phase still counts as done.
    phases.Child(1)->Finish();
    if (phases.Cancelled())
        return {};

    // Nesting: with subject paths only, an exclusive-or keeps what lies inside an
    // odd number of outlines, so an outline inside another becomes its hole.
    phases.Start(2, static_cast<int>(pieces.size()));
    ClipperLib::Clipper clipper;
    for (const CPolyline& piece : pieces) {
        clipper.AddPath(clipper_poly2::PolylineToPath(piece), ClipperLib::ptSubject, true);
        phases.Step();
    }
    phases.EndPhase();
    if (phases.Cancelled())
        return {};

    phases.Start(3, 1);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    phases.EndPhase();
    if (phases.Cancelled())
        return {};

    // Steps count top-level outers only; outers nested deeper are collected within the step of
    // their root.
    phases.Start(4, tree.ChildCount());
    std::vector<cam::pocket_region> regions;
    for (const ClipperLib::PolyNode* node : tree.Childs) {
        phases.Step();
        CollectPocketRegions(*node, regions);
    }
    phases.EndPhase();
    phases.Finish();
    return regions;
}

std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline2d>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress)
{
    std::vector<CPolyline> outlines(contours.begin(), contours.end());
    return BuildPocketRegions(outlines, keepSeparate, tolerance, std::move(progress));
}
