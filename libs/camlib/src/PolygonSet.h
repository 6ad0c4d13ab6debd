#pragma once
// The few polygon-set operations the setup and the operation base need: areas
// bounded by closed outlines, combined with even-odd filling at the clipping
// library's resolution of 0.001 mm. Kept private to this library until the
// shared polygon-set type of the planar algorithms takes its place.

#include <clipper.hpp>

#include <vector>

#include "bv/Polyline.h"

class PolygonSet {
public:
    PolygonSet() = default;
    explicit PolygonSet(const CPolyline& outer);  // one outer path

    // Appends the outline as an outer path (counter-clockwise) or as a hole
    // (clockwise), reversed when it runs the other way.
    void AddPolyline(const CPolyline& polyline, bool hole);

    PolygonSet Union(const PolygonSet& other) const;
    PolygonSet Intersection(const PolygonSet& other) const;
    PolygonSet Difference(const PolygonSet& other) const;
    PolygonSet GetOuters() const;  // only the paths that are not holes

    int Size() const { return static_cast<int>(paths.size()); }
    bool Empty() const { return paths.empty(); }
    // Path i as a closed polyline and whether it is a hole; false past the end.
    bool GetPolyline(int i, CPolyline& polyline, bool& hole) const;

private:
    ClipperLib::Paths paths;
    PolygonSet Execute(ClipperLib::ClipType type, const PolygonSet& other) const;
};

// Offsets the closed path by the distance with round joins (the sign chooses the
// side) and appends the resulting loops, at the height of the path's highest
// point. Returns true.
bool OffsetPolyline(const CPolylinef& path, std::vector<CPolylinef>& result, double distance);
