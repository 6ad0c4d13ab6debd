#include "camlib/CAMGeometry.h"

#include "bv/Polyline2d.h"

std::vector<CPolyline2d> CAMGeometry::GetOutline(double) const
{
    return {};
}
