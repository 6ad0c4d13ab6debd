#pragma once
// The mesh of the remaining stock from the simulation's raster: an adaptive
// right-triangle bintree over the cell centres, split finer only where the
// surface bends, where it reaches the stock bottom or where neighbours
// disagree, within a fixed node budget. Cut-through areas stay open and walls
// down to the bottom close their edges and the raster's border.

#include <vector>

#include "camlib/CutSimGrid.h"

namespace bv {
struct kill_flag_t;
}

struct ReduceMeshStats {
    long nodes = 0;               // bintree nodes made, the roots included
    long firstPassTriangles = 0;  // leaves of the tree
};

constexpr long kReduceMeshNodeBudget = 500000;

// Appends walls, then the surface (clockwise seen from above), in world
// coordinates. Allocation failures are thrown. False, with nothing appended,
// once `cancel` is killed: a large raster takes a while.
bool ReduceMesh(std::vector<tri>& out, const CutSimGrid& raster, double xyScale, double zScale, double tolerance,
                double angleDegrees, double bottom, ReduceMeshStats* stats = nullptr,
                bv::kill_flag_t* cancel = nullptr);
