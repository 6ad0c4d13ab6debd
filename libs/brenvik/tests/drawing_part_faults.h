#pragma once
// What is wrong with the part made from a drawing, one line a fault, as made
// and as reopened from its saved form: held against an engine of its own
// (GEOS), so that the tests and the fuzz target that draw drawings ask the
// one check.
#include <memory>
#include <string>
#include <vector>

#include "bv/Polyline.h"

class bvPolygonObject;

namespace drawing_part_faults {

// The thickness every part of the check is made to.
constexpr double kThickness = 3.0;

// Every fault of the part made from the drawing; empty when the part is the
// drawing (or, where holes fill every cell of the plate, there is neither).
std::string PartFaults(std::vector<CPolyline> outlines);

// Every fault of a part held against the drawing of these outlines, which
// lie where the part does: how the check tells a part that is not its
// drawing.
std::string FaultsAgainst(const std::shared_ptr<bvPolygonObject>& part, const std::vector<CPolyline>& outlines);

}  // namespace drawing_part_faults
