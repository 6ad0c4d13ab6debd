#pragma once
#include "bv/Point.h"

// A triangle as three points, in the order produced.
struct PointTriangle {
    Point vertex0;
    Point vertex1;
    Point vertex2;
};
