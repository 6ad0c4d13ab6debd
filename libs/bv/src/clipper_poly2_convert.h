#pragma once
// Conversions between program coordinates and Clipper's integer points, shared by
// the clipper_poly2 sources.

#include <clipper.hpp>

namespace clipper_poly2_detail {

// Millimetres to integer units, truncated toward zero. A value that is not finite
// or lies outside the library's range throws bv::Exception before any integer
// conversion (a float-to-integer cast of such a value is undefined).
ClipperLib::cInt ToUnits(double mm);

// Millimetres to the nearest integer unit, refused as ToUnits refuses. A
// point taken to the grid moves by half a unit at most, and a point read
// back from millimetres finds its own unit, which truncation may miss by one.
ClipperLib::cInt NearestUnits(double mm);

// Throws the same exception when a scaled distance is unusable.
void CheckScaled(double units);

inline double ToMillimetres(ClipperLib::cInt units)
{
    return static_cast<double>(units) / 1000.0;
}

// Every point of a polyline of Point or Pointf, in order, x, y and z scaled.
template <class Polyline>
ClipperLib::Path ScaledPath3d(const Polyline& outline)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(outline.Size()) + 1);
    for (int i = 0; i < outline.Size(); ++i) {
        const auto& p = outline.At(i);
        path.emplace_back(ToUnits(p.x), ToUnits(p.y), ToUnits(p.z));
    }
    return path;
}

// The same for a polyline of Point2d, z 0.
template <class Polyline>
ClipperLib::Path ScaledPath2d(const Polyline& outline)
{
    ClipperLib::Path path;
    path.reserve(static_cast<size_t>(outline.Size()) + 1);
    for (int i = 0; i < outline.Size(); ++i) {
        const auto& p = outline.At(i);
        path.emplace_back(ToUnits(p.x), ToUnits(p.y), 0);
    }
    return path;
}

// Outers run counter-clockwise (orientation true), holes clockwise.
inline void Orient(ClipperLib::Path& path, bool hole)
{
    if (ClipperLib::Orientation(path) == hole)
        ClipperLib::ReversePath(path);
}

} // namespace clipper_poly2_detail
