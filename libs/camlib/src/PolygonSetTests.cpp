/*
 * Helpers that turn outlines into clipper sets, measure the sets and read their outer paths back.
 * SetsOf and BoxesOf keep the input order, so one index names an outline, its set and its box.
 */
#include "PolygonSetTests.h"

namespace cam::pocketing {

BoundingBox SetBox(const clipper_poly2& set)
{
    // A set without paths leaves the box as constructed, extended by nothing.
    BoundingBox box;
    for (const ClipperLib::Path& path : set.paths)
        for (const ClipperLib::IntPoint& p : path)
            box.Extend(static_cast<double>(p.X) / clipper_poly2::Scale, static_cast<double>(p.Y) / clipper_poly2::Scale,
                       0.0);
    return box;
}

std::vector<clipper_poly2> SetsOf(const std::vector<CPolyline>& outlines)
{
    return std::vector<clipper_poly2>(outlines.begin(), outlines.end());
}

std::vector<BoundingBox> BoxesOf(const std::vector<clipper_poly2>& sets)
{
    std::vector<BoundingBox> boxes;
    boxes.reserve(sets.size());
    for (const clipper_poly2& set : sets)
        boxes.push_back(SetBox(set));
    return boxes;
}

void AppendOuterPaths(const clipper_poly2& set, std::vector<CPolyline>& out)
{
    CPolyline outline;
    bool hole = false;
    // GetPolyline returns false past the last path, which ends the loop. The one outline is
    // refilled on each pass, so push_back must copy it.
    for (int k = 0; set.GetPolyline(k, outline, hole); ++k)
        if (!hole)
            out.push_back(outline);
}

}  // namespace cam::pocketing
