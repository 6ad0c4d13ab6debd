#pragma once
// What the STL import asks and tells about the mesh it read: how big it would
// be in the interface unit if the file were in millimetres, or in inches, and
// which of its facets were left out.

#include <string>
#include <vector>

#include "bv/Point.h"
#include "bv/StlReader.h"

// Two lines, "File is MM: (...)" and "File is Inch: (...)", of the extents
// (file units) in the interface unit with two decimals.
std::vector<std::wstring> StlUnitChoices(const Point& extents, bool displayMM);

// One line per kind of facet left out, each with its count, each line
// beginning with a line break; empty when none was.
std::wstring StlLeftOutLines(const StlLeftOut& leftOut);
// The question asked before a part is made of the rest of the mesh; empty
// when nothing was left out.
std::wstring StlLeftOutQuestion(const StlLeftOut& leftOut);
