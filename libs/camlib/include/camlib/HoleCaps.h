#pragma once
// Flat caps that close holes: every rim loop of every enabled hole is filled
// on its own, so a through hole found at both rims is closed at both ends.
#include <vector>

#include "bv/Primitives.h"
#include "camlib/Holes.h"

// The cap triangles in hole order, then loop order, then the tessellator's order.
// Normals follow each triangle's vertex order; a degenerate one faces up.
std::vector<CFace2> MakeHoleCaps(const std::vector<hole>& holes);
