#pragma once
// What the STL import asks and tells about the mesh it read: how big it would
// be in the interface unit if the file were in millimetres, or in inches, and
// which of its facets were left out.

#include <cstddef>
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

// Below this largest side (millimetres) a part is no part a mill cuts: read in
// the unit chosen, its file was most likely drawn in another (metres).
inline constexpr double kSmallestLikelyPartMM = 1.0;

// The line, beginning with a line break, counting the facets the weld left
// out as having no area at the file's precision; empty for none.
std::wstring StlCollapsedLine(std::size_t collapsed);

// What the user is told about the part made: that it is smaller than
// kSmallestLikelyPartMM at `factor` millimetres per file unit (its size in
// the interface unit, and that scaling the part mends it) and how many facets
// the weld dropped as having no area at the file's precision; empty when
// there is nothing to tell.
std::wstring StlOpenedNotes(const Point& fileExtents, double factor, bool displayMM, std::size_t collapsed);
