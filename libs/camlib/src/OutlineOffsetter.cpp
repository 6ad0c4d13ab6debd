#include "camlib/OutlineOffsetter.h"

#include <cstdlib>
#include <utility>

#include "bv/clipper_poly2.h"
#include "PolyNodeWalk.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"

namespace {

// Coordinates in millimetres become integers by multiplying by 1000 and truncating
// toward zero; a coordinate that is not finite is refused with bv::Exception.
ClipperLib::Path ToPath(const CPolyline& polyline) { return clipper_poly2::PolylineToPath(polyline); }

// Every loop handed on is closed.
CPolyline ToPolyline(const ClipperLib::Path& path) { return clipper_poly2::PathToPolyline(path, true); }

// The square that encloses every part: the space around the part is this square
// with the part's outlines as its holes. Loops starting beyond the remnant limit
// are what is left of it after the offset.
constexpr ClipperLib::cInt kEnclosingHalfSide = 20000000;  // 20000 mm
constexpr ClipperLib::cInt kRemnantLimit = 10000000;       // 10000 mm

// Every node of the tree below its root in the library's order: first child,
// then depth first (the library's own GetNext climbs back up by recursion).
// A positive sign takes the outer nodes, a negative one the holes.
template <typename Visit>
void ForEachTakenNode(const ClipperLib::PolyTree& tree, int sign, Visit visit)
{
    ForEachPolyNodeDepthFirst(tree, [&](const ClipperLib::PolyNode& node, int depth) {
        if (depth > 0 && node.IsHole() == (sign < 0))
            visit(node);
    });
}

CPolyline Simplified(CPolyline polyline, double tolerance)
{
    polyline.Simplify(tolerance);
    return polyline;
}

}  // namespace

OutlineOffsetter::OutlineOffsetter(double tolerance) : tolerance(tolerance) {}

void OutlineOffsetter::AddOutline(const CPolyline2d& outline) { outlines.push_back(outline); }

double OutlineOffsetter::ArcToleranceUnits(double tolerance)
{
    // A sixth of the tolerance in millimetres, expressed in thousandths. Taken as
    // integer units directly, the same number would be a thousand times finer and
    // give round corners thousands of points per turn, which the simplification
    // then has to remove again (see the outline-offset benchmark).
    return tolerance * clipper_poly2::Scale / 6.0;
}

bool OutlineOffsetter::Offset(double offsetDistance, std::shared_ptr<bv::progress> progress)
{
    if (!progress)
        progress = bv::progress::Create();
    regions.clear();
    loops.clear();
    sign = offsetDistance < 0 ? -1 : 1;
    distance = offsetDistance < 0 ? -offsetDistance : offsetDistance;

    std::vector<CPolyline> merged;
    merged.reserve(outlines.size());
    for (const CPolyline2d& outline : outlines)
        merged.emplace_back(outline);

    progress->CreateChildren(3);
    MergeContours(merged, progress->GetChild(0));
    const double simplifyTolerance = tolerance / 3.0;

    ClipperLib::Clipper clipper;
    const ClipperLib::cInt h = kEnclosingHalfSide;
    clipper.AddPath(ClipperLib::Path{{-h, -h}, {h, -h}, {h, h}, {-h, h}}, ClipperLib::ptClip, true);
    auto child = progress->GetChild(1);
    child->SetSteps(static_cast<int>(merged.size()));
    for (const CPolyline& outline : merged) {
        child->Step();
        clipper.AddPath(ToPath(outline), ClipperLib::ptSubject, true);
    }
    child->Finish();

    child = progress->GetChild(2);
    child->SetSteps(1);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    child->Finish();

    // Each region is offset loop by loop, seconds over a large drawing: a
    // cancel leaves the rest.
    bool cancelled = false;
    ForEachTakenNode(tree, sign, [&](const ClipperLib::PolyNode& node) {
        if (cancelled || (cancelled = progress->IsCancelled()))
            return;
        OffsetRegion region;
        region.outline = Simplified(ToPolyline(node.Contour), simplifyTolerance);
        for (const ClipperLib::PolyNode* hole : node.Childs)
            region.holes.push_back(Simplified(ToPolyline(hole->Contour), simplifyTolerance));
        OffsetRegionLoops(region, simplifyTolerance);
    });
    if (cancelled)
        return false;
    progress->Finish();
    return true;
}

void OutlineOffsetter::OffsetRegionLoops(const OffsetRegion& region, double simplifyTolerance)
{
    ClipperLib::Paths paths;
    ClipperLib::Path outer = ToPath(region.outline);
    if (ClipperLib::Area(outer) < 0)
        ClipperLib::ReversePath(outer);
    paths.push_back(std::move(outer));
    for (const CPolyline& hole : region.holes) {
        ClipperLib::Path path = ToPath(hole);
        if (ClipperLib::Area(path) >= 0)
            ClipperLib::ReversePath(path);
        paths.push_back(std::move(path));
    }

    ClipperLib::ClipperOffset offsetter(2.0, 0.25);
    offsetter.ArcTolerance = ArcToleranceUnits(tolerance);
    offsetter.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    // Shrinking the region moves its outline inward and grows its holes.
    offsetter.Execute(result, -(distance * clipper_poly2::Scale));

    for (const ClipperLib::Path& path : result) {
        if (path.empty() || std::llabs(path.front().X) >= kRemnantLimit)
            continue;
        // Start at the point nearest the box's minimum corner; the closing point is
        // dropped for the rotation so that the loop does not pass its old start twice.
        CPolyline loop = ToPolyline(path);
        if (loop.Size() > 3)
            loop.RemoveLast();
        const Point corner = loop.GetBoundingBox().GetMin();
        loop.SetStart(loop.ClosestPointIndexXY(corner));
        loop.Close();
        loop.Simplify(simplifyTolerance);
        loop.Close();
        if (ClipperLib::Orientation(path))
            loop.MakeCW();
        else
            loop.MakeCCW();
        loop.Simplify(simplifyTolerance);
        loops.push_back(std::move(loop));
    }
}

std::vector<OffsetRegion>& OutlineOffsetter::GetRegions()
{
    if (!regions.empty())
        return regions;
    ClipperLib::Clipper clipper;
    for (const CPolyline& loop : loops)
        clipper.AddPath(ToPath(loop), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ForEachTakenNode(tree, sign, [&](const ClipperLib::PolyNode& node) {
        OffsetRegion region;
        region.outline = ToPolyline(node.Contour);
        for (const ClipperLib::PolyNode* hole : node.Childs)
            region.holes.push_back(ToPolyline(hole->Contour));
        regions.push_back(std::move(region));
    });
    return regions;
}
