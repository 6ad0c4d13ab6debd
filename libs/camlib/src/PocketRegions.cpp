// Clearing regions from a loose list of closed outlines: simple pieces, merged,
// nested by the even-odd rule.

#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"

namespace {

// A region for every outer polygon of the tree below the node, depth first.
void CollectPocketRegions(const ClipperLib::PolyNode& node, std::vector<cam::pocket_region>& regions)
{
    if (!node.IsHole()) {
        cam::pocket_region region;
        region.outer = clipper_poly2::PathToPolyline2d(node.Contour, true);
        region.islands.reserve(node.Childs.size());
        for (const ClipperLib::PolyNode* child : node.Childs)
            region.islands.push_back(clipper_poly2::PathToPolyline2d(child->Contour, true));
        regions.push_back(std::move(region));
    }
    for (const ClipperLib::PolyNode* child : node.Childs)
        CollectPocketRegions(*child, regions);
}

}  // namespace

std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress)
{
    if (!progress)
        progress = bv::progress::Create();
    progress->CreateChildren(5);
    // Starting a child's steps clears the child's own cancel; the parent keeps it.
    auto stepCancelled = [&progress](bv::progress& child) {
        child.Step();
        return progress->IsCancelled();
    };

    // Simple pieces of every outline.
    auto phase = progress->GetChild(0);
    phase->SetSteps(static_cast<int>(contours.size()));
    std::vector<CPolyline> pieces;
    for (CPolyline outline : contours) {
        if (stepCancelled(*phase))
            return {};
        outline.Simplify(tolerance);
        const clipper_poly2 set = clipper_poly2::CleanPieces(outline, tolerance * tolerance);
        CPolyline2d path;
        for (int k = 0; set.GetPolyline(k, path); ++k) {
            CPolyline piece(path);
            piece.Simplify(tolerance);
            pieces.push_back(std::move(piece));
        }
    }
    phase->Finish();
    if (progress->IsCancelled())
        return {};

    phase = progress->GetChild(1);
    if (keepSeparate == 0)
        MergePocketContours(pieces, phase);
    phase->Finish();
    if (progress->IsCancelled())
        return {};

    // Nesting: with subject paths only, an exclusive-or keeps what lies inside an
    // odd number of outlines, so an outline inside another becomes its hole.
    phase = progress->GetChild(2);
    phase->SetSteps(static_cast<int>(pieces.size()));
    ClipperLib::Clipper clipper;
    for (const CPolyline& piece : pieces) {
        clipper.AddPath(clipper_poly2::PolylineToPath(piece), ClipperLib::ptSubject, true);
        phase->Step();
    }
    phase->Finish();
    if (progress->IsCancelled())
        return {};

    phase = progress->GetChild(3);
    phase->SetSteps(1);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    phase->Finish();
    if (progress->IsCancelled())
        return {};

    phase = progress->GetChild(4);
    phase->SetSteps(tree.ChildCount());
    std::vector<cam::pocket_region> regions;
    for (const ClipperLib::PolyNode* node : tree.Childs) {
        phase->Step();
        CollectPocketRegions(*node, regions);
    }
    phase->Finish();
    progress->Finish();
    return regions;
}

std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline2d>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress)
{
    std::vector<CPolyline> outlines(contours.begin(), contours.end());
    return BuildPocketRegions(outlines, keepSeparate, tolerance, std::move(progress));
}
