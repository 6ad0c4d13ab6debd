/*
 * Holds areas as Clipper's integer paths and combines them. A path's direction is the one record
 * of its role: counter-clockwise is an outer, clockwise a hole. AddPolyline sets that direction,
 * and GetOuters and GetPolyline read the role back from it. Union, Intersection and Difference go
 * through Execute, which leaves both operands as they were. OffsetPolyline works apart from the
 * class on a single float path and restores the height that the integer paths do not carry.
 */
#include "PolygonSet.h"

#include <algorithm>

#include "ClipperPaths.h"

using camlib_clipper::kScale;

PolygonSet::PolygonSet(const CPolyline& outer) { AddPolyline(outer, false); }

void PolygonSet::AddPolyline(const CPolyline& polyline, bool hole)
{
    ClipperLib::Path path = camlib_clipper::ToPath(polyline);
    // A closing point repeating the first adds nothing to an area.
    if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    // Fewer than three points enclose no area, so such an outline is dropped without notice and
    // Size() does not grow.
    if (path.size() < 3)
        return;
    // Orientation is true for counter-clockwise, so an outer running clockwise (false == false)
    // and a hole running counter-clockwise (true == true) are the two cases turned round.
    if (ClipperLib::Orientation(path) == hole)
        ClipperLib::ReversePath(path);
    paths.push_back(std::move(path));
}

PolygonSet PolygonSet::Execute(ClipperLib::ClipType type, const PolygonSet& other) const
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.AddPaths(other.paths, ClipperLib::ptClip, true);
    PolygonSet result;
    // Even-odd filling ignores the direction of the input paths. Clipper directs the result
    // itself, outers counter-clockwise and holes clockwise, so the result again follows the rule
    // of this class.
    clipper.Execute(type, result.paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return result;
}

PolygonSet PolygonSet::Union(const PolygonSet& other) const { return Execute(ClipperLib::ctUnion, other); }

PolygonSet PolygonSet::Intersection(const PolygonSet& other) const
{
    return Execute(ClipperLib::ctIntersection, other);
}

PolygonSet PolygonSet::Difference(const PolygonSet& other) const
{
    return Execute(ClipperLib::ctDifference, other);
}

PolygonSet PolygonSet::GetOuters() const
{
    PolygonSet result;
    for (const ClipperLib::Path& path : paths)
        if (ClipperLib::Orientation(path))
            result.paths.push_back(path);
    return result;
}

bool PolygonSet::GetPolyline(int i, CPolyline& polyline, bool& hole) const
{
    if (i < 0 || i >= Size())
        return false;
    const ClipperLib::Path& path = paths[static_cast<size_t>(i)];
    polyline = camlib_clipper::ToPolyline(path);
    hole = !ClipperLib::Orientation(path);
    return true;
}

bool OffsetPolyline(const CPolylinef& path, std::vector<CPolylinef>& result, double distance)
{
    // An empty path adds no loops and still counts as success; front() below needs at least one
    // point.
    if (path.points.empty())
        return true;
    float top = path.points.front().z;
    ClipperLib::Path input;
    input.reserve(path.points.size());
    for (const Pointf& p : path.points) {
        top = std::max(top, p.z);
        // The cast cuts toward zero to whole clipping units. The distance is scaled by the same
        // factor below, since Clipper offsets in the units of its points.
        input.emplace_back(static_cast<ClipperLib::cInt>(p.x * kScale), static_cast<ClipperLib::cInt>(p.y * kScale),
                           0);
    }
    ClipperLib::ClipperOffset offset;
    offset.AddPath(input, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths loops;
    offset.Execute(loops, distance * kScale);
    // Shrinking can split the path into several loops or leave none at all. They are added after
    // whatever result already holds.
    for (const ClipperLib::Path& loop : loops) {
        CPolylinef polyline(camlib_clipper::ToPolyline(loop));
        for (Pointf& p : polyline.points)
            p.z = top;
        result.push_back(std::move(polyline));
    }
    return true;
}
