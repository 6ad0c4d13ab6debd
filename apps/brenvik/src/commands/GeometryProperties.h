#pragma once
// The texts of the geometry properties dialog: the model's extents (minimum,
// maximum and size along X, Y and Z) in the interface unit, and its triangle
// count for a polygon model.

#include <array>
#include <string>

class CGeometry;

struct GeometryPropertyTexts {
    // Min X, Y, Z, Max X, Y, Z, Size X, Y, Z.
    std::array<std::wstring, 9> values;
    // Empty for a relief.
    std::wstring triangles;
};

// Millimetres with 2 decimals or inches with 3, each followed by its unit; a
// model without extents shows zeros.
GeometryPropertyTexts MakeGeometryPropertyTexts(CGeometry& model, bool isMM);
