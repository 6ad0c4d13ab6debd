#pragma once
// Where an operation may cut: closed boundary outlines minus closed island
// outlines, all in XY.

#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"

namespace MachineRegion {

// Boundaries run counter-clockwise and islands clockwise, so the winding numbers
// of a point add up to a positive number exactly when it lies in a boundary and in
// no island. An empty region contains no point; users of an operation's own region
// test HasBoundary first and treat an empty one as no restriction.
class Polylines {
public:
    std::vector<CPolylinef> boundaries;
    std::vector<CPolylinef> islands;

    Polylines() = default;
    // Turns every boundary counter-clockwise and every island clockwise.
    Polylines(std::vector<CPolylinef> boundaries, std::vector<CPolylinef> islands);
    explicit Polylines(std::vector<CPolylinef> boundaries);

    void Clear();
    bool HasBoundary() const { return !boundaries.empty(); }
    bool IsInside(const Point& p) const;  // XY only
    void Translate(const Point& offset);
    BoundingBox GetBoundingBox() const;   // empty when there is no outline
    std::string GetName() const { return "Polyline Region"; }
};

}  // namespace MachineRegion
