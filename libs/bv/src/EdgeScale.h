#pragma once
// The distances by which a model's edges are joined, matched and told flat
// were fixed for parts of some millimetres. A part drawn in metres and read
// as millimetres is a thousandth of that: at the fixed distances its edges'
// ends joined at a few points and its edges were taken for copies of one
// another. Where a distance only forgives rounding (chain ends, copies, a
// corner at a junction, an edge found again) it follows the precision of the
// part's floats; where it judges shape (a chain that lies flat) it follows
// the part's size.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"

namespace bv::detail {

class EdgeScale {
public:
    // The scale of every point of the lists.
    explicit EdgeScale(std::initializer_list<const std::vector<CPolylinef>*> lists)
    {
        BoundingBox box;
        for (const std::vector<CPolylinef>* list : lists)
            for (const CPolylinef& line : *list)
                for (const Pointf& p : line.points)
                    box.Extend(Point(p));
        if (!box.IsValid())
            return;
        const Point side = box.GetSize();
        size_ = std::max({side.x, side.y, side.z});
        for (const Point& p : {box.min, box.max})
            magnitude_ = std::max({magnitude_, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }

    // A distance that forgives rounding: no more than sixteen units in the
    // last place of the part's largest coordinate, more than its weld's cells
    // (VertexHash::AtFloatPrecision) let two corners of one vertex differ.
    double AtPrecision(double distance) const
    {
        return magnitude_ > 0 ? std::min(distance, kFloatSteps * magnitude_) : distance;
    }

    // A distance set for a part a millimetre across or more, shrunk with a
    // smaller part.
    double AtSize(double distance) const
    {
        return size_ > 0 && size_ < kFullScale ? distance * (size_ / kFullScale) : distance;
    }

private:
    static constexpr double kFullScale = 1.0;
    static constexpr double kFloatSteps = 16.0 / (1 << 23);
    double size_ = 0.0;
    double magnitude_ = 0.0;
};

}  // namespace bv::detail
