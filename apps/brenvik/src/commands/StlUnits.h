#pragma once
// The unit question of the STL import: how big the mesh would be in the
// interface unit if the file were in millimetres, or in inches.

#include <string>
#include <vector>

#include "bv/Point.h"

// Two lines, "File is MM: (...)" and "File is Inch: (...)", of the extents
// (file units) in the interface unit with two decimals.
std::vector<std::wstring> StlUnitChoices(const Point& extents, bool displayMM);
