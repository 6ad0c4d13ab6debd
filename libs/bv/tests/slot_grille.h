#pragma once
// A vent grille drawn as outlines: a plate with slots of 100 x 0.1, 0.3 apart,
// their left ends in one line. The ends lined up are the worst case of the
// edges of the part made from it: the edge chains run through every slot end.
#include <vector>

#include "bv/Polyline.h"

namespace fixtures {

inline CPolyline Rectangle(double x0, double y0, double x1, double y1)
{
    CPolyline r;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
        r.Add(Point(x, y, 0));
    return r;
}

inline std::vector<CPolyline> SlotGrille(int slots)
{
    const double pitch = 0.3;
    std::vector<CPolyline> outlines{Rectangle(0, 0, 110, slots * pitch + 5)};
    for (int i = 0; i < slots; ++i)
        outlines.push_back(Rectangle(5, 2.5 + pitch * i, 105, 2.5 + pitch * i + 0.1));
    return outlines;
}

}  // namespace fixtures
