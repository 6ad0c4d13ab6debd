#include "camlib/OutlineOffsetter.h"

#include <algorithm>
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
// with the part's outlines as its holes. It stands this far beyond the outlines
// about their middle, wherever they lie (a program zero far from the part puts
// them far from the origin); loops starting beyond half of it are what is left
// of it after the offset.
constexpr ClipperLib::cInt kEnclosingReach = 20000000;  // 20000 mm
constexpr ClipperLib::cInt kRemnantReach = 10000000;    // 10000 mm

struct EnclosingSquare {
    ClipperLib::cInt centreX = 0, centreY = 0, halfSide = kEnclosingReach, remnantLimit = kRemnantReach;
};

EnclosingSquare SquareAround(const ClipperLib::Paths& paths)
{
    bool any = false;
    ClipperLib::cInt x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const ClipperLib::Path& path : paths)
        for (const ClipperLib::IntPoint& p : path) {
            x0 = any ? std::min(x0, p.X) : p.X;
            x1 = any ? std::max(x1, p.X) : p.X;
            y0 = any ? std::min(y0, p.Y) : p.Y;
            y1 = any ? std::max(y1, p.Y) : p.Y;
            any = true;
        }
    EnclosingSquare square;
    if (!any)
        return square;
    square.centreX = x0 + (x1 - x0) / 2;
    square.centreY = y0 + (y1 - y0) / 2;
    const ClipperLib::cInt half = std::max(x1 - x0, y1 - y0) / 2 + 1;
    square.halfSide = half + kEnclosingReach;
    square.remnantLimit = half + kRemnantReach;
    return square;
}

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

    ClipperLib::Paths subjects;
    subjects.reserve(merged.size());
    auto child = progress->GetChild(1);
    child->SetSteps(static_cast<int>(merged.size()));
    for (const CPolyline& outline : merged) {
        child->Step();
        subjects.push_back(ToPath(outline));
    }
    const EnclosingSquare square = SquareAround(subjects);
    squareCentreX = square.centreX;
    squareRemnantLimit = square.remnantLimit;
    ClipperLib::Clipper clipper;
    const ClipperLib::cInt cx = square.centreX, cy = square.centreY, h = square.halfSide;
    clipper.AddPath(ClipperLib::Path{{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}},
                    ClipperLib::ptClip, true);
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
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
        if (path.empty() || std::llabs(path.front().X - squareCentreX) >= squareRemnantLimit)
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
