#include "SetupRegion.h"

#include <cmath>

#include "bv/clipper_poly2.h"
#include "bv/progress.h"
#include "camlib/CAMGeometry.h"
#include "camlib/OutlineOffsetter.h"

namespace {

constexpr double kOutlineSimplify = 1e-8;
constexpr int kQuarterCircleSteps = 25;

// The stock's outline at its bottom, grown by the margin with rounded corners.
CPolyline StockOutline(const BoundingBox& box, double margin)
{
    const Point corners[4] = {Point(box.min.x, box.min.y, box.min.z), Point(box.max.x, box.min.y, box.min.z),
                              Point(box.max.x, box.max.y, box.min.z), Point(box.min.x, box.max.y, box.min.z)};
    const double startAngles[4] = {180.0, 270.0, 0.0, 90.0};
    CPolyline outline;
    for (int c = 0; c < 4; ++c) {
        if (margin <= 0.0) {
            outline.Add(corners[c]);
            continue;
        }
        for (int k = 0; k <= kQuarterCircleSteps; ++k) {
            const double degrees = startAngles[c] + k * 90.0 / kQuarterCircleSteps;
            const double a = degrees * M_PI / 180.0;
            outline.Add(corners[c] + Point(margin * std::cos(a), margin * std::sin(a), 0.0));
        }
    }
    outline.Simplify(kOutlineSimplify);
    return outline;
}

// A setup's outlines arrive already turned the way its frame looks at the part
// (the job turns the bottom setup's); only the origin is left to take off.
// Turning them here as well would mirror a bottom setup's outlines twice.
clipper_poly2 UniteAtOrigin(const std::vector<MachineBoundary>& entries, const Point& origin)
{
    clipper_poly2 area;
    for (const MachineBoundary& entry : entries) {
        CPolyline outline = entry.GetPolyline();
        for (Point& p : outline.points)
            p = p - origin;
        area = area.Union(clipper_poly2(outline));
    }
    return area;
}

void SplitByHoles(const clipper_poly2& area, std::vector<CPolylinef>& outers, std::vector<CPolylinef>& islands)
{
    CPolyline polyline;
    bool hole = false;
    for (int i = 0; area.GetPolyline(i, polyline, hole); ++i)
        (hole ? islands : outers).emplace_back(polyline);
}

// Each outline of more than two points, as an area, less `subtract` and within
// `within`; the outer paths of the results replace the list.
void ClipOutlines(std::vector<CPolylinef>& outlines, const clipper_poly2* subtract, const clipper_poly2& within)
{
    std::vector<CPolylinef> clipped;
    for (const CPolylinef& outline : outlines) {
        if (outline.points.size() <= 2)
            continue;
        CPolyline polyline(outline);
        polyline.Simplify(kOutlineSimplify);
        clipper_poly2 area(polyline);
        if (subtract)
            area = area.Difference(*subtract);
        area = area.Intersection(within);
        CPolyline piece;
        bool hole = false;
        for (int i = 0; area.GetPolyline(i, piece, hole); ++i)
            if (!hole)
                clipped.emplace_back(piece);
    }
    outlines = std::move(clipped);
}

}  // namespace

MachineRegion::Polylines MakeSetupRegion(const SetupRegionInput& in, const CAMGeometry& target,
                                         bv::progress& bounding)
{
    // The area the stock offers, narrowed to the machining boundaries.
    clipper_poly2 area(StockOutline(in.box, in.margin));
    if (!in.boundaries.empty())
        area = UniteAtOrigin(in.boundaries, in.origin).Intersection(area);

    std::vector<CPolylinef> outers;
    std::vector<CPolylinef> islands;
    if (in.wholeStock) {
        SplitByHoles(area, outers, islands);
    } else {
        const clipper_poly2 excluded = UniteAtOrigin(in.exclusions, in.origin);
        if (!in.exclusions.empty())
            area = area.Difference(excluded);
        CPolyline excludedPath;
        for (int i = 0; excluded.GetPolyline(i, excludedPath); ++i)
            islands.emplace_back(excludedPath);
        area = area.GetOuters();

        // Only the area around the part, grown by the margin.
        bounding.SetSteps(100, L"Calculating Geometry Bounds");
        OutlineOffsetter offsetter(in.runTolerance);
        std::optional<std::vector<CPolyline2d>> traced = target.TraceOutline(in.box.max.z - in.maxDepth, bounding);
        if (!traced)
            return MachineRegion::Polylines();
        for (CPolyline2d& outline : *traced) {
            outline.Simplify(in.runTolerance);
            offsetter.AddOutline(outline);
        }
        // A child of the phase's progress sees the calculation's cancel.
        if (!offsetter.Offset(in.margin, bounding.AddChild()))
            return MachineRegion::Polylines();
        for (const OffsetRegion& region : offsetter.GetRegions()) {
            outers.emplace_back(region.outline);
            for (const CPolyline& hole : region.holes)
                islands.emplace_back(hole);
        }
        bounding.MarkDone();

        for (auto* list : {&outers, &islands})
            for (CPolylinef& outline : *list)
                outline.Simplify(in.runTolerance);
        ClipOutlines(outers, &excluded, area);
        ClipOutlines(islands, nullptr, area);
    }
    bounding.MarkDone();
    return MachineRegion::Polylines(std::move(outers), std::move(islands));
}
