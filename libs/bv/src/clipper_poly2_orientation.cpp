// How two closed outlines lie to each other, told by Clipper's Z tags: vertices
// taken from the first outline carry Z 1, from the second Z 2, and vertices made
// at crossings Z 0 (no Z fill callback is installed).

#include "bv/clipper_poly2.h"

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace {

ClipperLib::Paths ExecutePair(ClipperLib::ClipType type, const ClipperLib::Path& a, const ClipperLib::Path& b)
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return solution;
}

void SetZ(ClipperLib::Path& path, ClipperLib::cInt z)
{
    for (ClipperLib::IntPoint& p : path)
        p.Z = z;
}

clipper_poly2::Placement PlacementByTags(const ClipperLib::Paths& united)
{
    bool allFirst = true;
    bool allSecond = true;
    for (const ClipperLib::Path& path : united) {
        for (const ClipperLib::IntPoint& p : path) {
            allFirst = allFirst && p.Z == 1;
            allSecond = allSecond && p.Z == 2;
        }
    }
    if (allFirst)
        return clipper_poly2::SecondInsideFirst;
    if (allSecond)
        return clipper_poly2::FirstInsideSecond;
    return clipper_poly2::Overlapping;
}

void LogSplitPieces(const ClipperLib::Path& path)
{
    ClipperLib::Paths pieces;
    ClipperLib::SimplifyPolygon(path, pieces, ClipperLib::pftEvenOdd);
    if (pieces.size() <= 1)
        return;
    for (const ClipperLib::Path& piece : pieces)
        spdlog::info("clipper_poly2::GetOrientation() bad poly area: {}", ClipperLib::Area(piece));
}

struct IntBox
{
    ClipperLib::cInt x0, y0, x1, y1;
};

// A box of zero width or height, or of an empty path, never overlaps.
bool HasArea(const ClipperLib::Path& path, IntBox& box)
{
    if (path.empty())
        return false;
    box = {path[0].X, path[0].Y, path[0].X, path[0].Y};
    for (const ClipperLib::IntPoint& p : path) {
        box.x0 = std::min(box.x0, p.X);
        box.y0 = std::min(box.y0, p.Y);
        box.x1 = std::max(box.x1, p.X);
        box.y1 = std::max(box.y1, p.Y);
    }
    return box.x1 != box.x0 && box.y1 != box.y0;
}

bool BoxesOverlap(const ClipperLib::Path& a, const ClipperLib::Path& b)
{
    IntBox ba{}, bb{};
    if (!HasArea(a, ba) || !HasArea(b, bb))
        return false;
    return ba.x1 >= bb.x0 && bb.x1 >= ba.x0 && ba.y1 >= bb.y0 && bb.y1 >= ba.y0;
}

template <class Polyline>
clipper_poly2::Placement OrientationOf(const Polyline& a, const Polyline& b, bool testBounds)
{
    if (a.Size() == 0 || b.Size() == 0)
        return clipper_poly2::Separate;
    ClipperLib::Path pa = clipper_poly2::PolylineToPath(a);
    ClipperLib::Path pb = clipper_poly2::PolylineToPath(b);
    if (testBounds && !BoxesOverlap(pa, pb))
        return clipper_poly2::Separate;
    return clipper_poly2::GetOrientation(pa, pb);
}

} // namespace

clipper_poly2::Placement clipper_poly2::GetOrientation(ClipperLib::Path& a, ClipperLib::Path& b)
{
    if (a.empty() || b.empty())
        return Separate;
    SetZ(a, 1);
    SetZ(b, 2);
    if (ExecutePair(ClipperLib::ctXor, a, b).empty())
        return Same;
    const ClipperLib::Paths united = ExecutePair(ClipperLib::ctUnion, a, b);
    if (united.size() == 1)
        return PlacementByTags(united);
    // More than one path in the union does not make the outlines separate: two
    // overlapping outlines may together enclose a hole. Only an empty
    // intersection does.
    if (!ExecutePair(ClipperLib::ctIntersection, a, b).empty())
        return PlacementByTags(united);
    if (united.size() != 2) {
        LogSplitPieces(a);
        LogSplitPieces(b);
    }
    return Separate;
}

clipper_poly2::Placement clipper_poly2::GetOrientation(const CPolyline2d& a, const CPolyline2d& b, bool testBounds)
{
    return OrientationOf(a, b, testBounds);
}

clipper_poly2::Placement clipper_poly2::GetOrientation(const CPolyline& a, const CPolyline& b, bool testBounds)
{
    return OrientationOf(a, b, testBounds);
}
