#pragma once
// The view's orientation as an interactive command sees it.

#include "bv/Point.h"

struct ViewVectors {
    double scale = 1.0;  // 1 / zoom
    Point right;
    Point up;
    Point out;

    // Scales exactly equal, vectors within the point tolerance.
    bool operator==(const ViewVectors& o) const
    {
        return scale == o.scale && right == o.right && up == o.up && out == o.out;
    }
    bool operator!=(const ViewVectors& o) const { return !(*this == o); }
};
