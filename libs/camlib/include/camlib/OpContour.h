#pragma once
// One picked path of a 2-D operation: the polyline, the sideways offsets of its
// last offset, the uuid of the model polyline it was picked from (empty when
// none) and the side it is worked from.

#include <string>
#include <vector>

#include "bv/Polyline.h"

class json_value;

class OpContour {
public:
    CPolylinef path;
    std::vector<CPolylinef> offsetPaths;
    std::string uuid;
    bool flip = false;

    OpContour() = default;
    explicit OpContour(const CPolylinef& path) : path(path) {}

    // Replaces offsetPaths with the path offset by the distance, to the other
    // side when flipped.
    bool Offset(double distance);

    // {"path", "uuid", "flip"}; the offsets are not stored.
    json_value ToJSON() const;
    // True only when all three keys read; what did read is kept either way.
    bool FromJSON(const json_value& value);
};
