#pragma once
// Conversions between polylines in millimetres and the integer paths of the
// clipping library: a coordinate is multiplied by 1000 and truncated toward zero,
// so the boolean operations work exactly at a resolution of 0.001 mm.

#include <clipper.hpp>

#include "bv/Polyline.h"

namespace camlib_clipper {

constexpr double kScale = 1000.0;

// Z is kept (scaled the same way) for the callers that carry it; the operations
// here never look at it.
inline ClipperLib::Path ToPath(const CPolyline& polyline)
{
    ClipperLib::Path path;
    path.reserve(polyline.points.size());
    for (const Point& p : polyline.points)
        path.emplace_back(static_cast<ClipperLib::cInt>(p.x * kScale), static_cast<ClipperLib::cInt>(p.y * kScale),
                          static_cast<ClipperLib::cInt>(p.z * kScale));
    return path;
}

// Every loop handed on is closed: the first point is repeated when the path has
// more than two points.
inline CPolyline ToPolyline(const ClipperLib::Path& path)
{
    CPolyline polyline;
    polyline.points.reserve(path.size() + 1);
    for (const ClipperLib::IntPoint& p : path)
        polyline.Add(static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale,
                     static_cast<double>(p.Z) / kScale);
    if (path.size() > 2)
        polyline.Add(polyline.points.front());
    return polyline;
}

}  // namespace camlib_clipper
