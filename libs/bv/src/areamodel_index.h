#pragma once
// Line indices computed from coordinates, shared by the area-model sources.

#include <cmath>

namespace areamodel_detail {

// trunc(v) as an int, kept within [-1, count] so that a value far outside the
// model (or not a number, as from a zero step) never reaches an undefined
// float-to-integer conversion; -1 and count both lie outside every line range.
inline int TruncIndex(double v, int count)
{
    if (!(v > -1.0))
        return -1;
    if (v >= static_cast<double>(count))
        return count;
    return static_cast<int>(std::trunc(v));
}

} // namespace areamodel_detail
