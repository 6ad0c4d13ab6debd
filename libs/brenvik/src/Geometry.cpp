#include "brenvik/Geometry.h"

#include "bv/Point.h"
#include "camlib/Identifiers.h"

CGeometry::CGeometry() : uuid(MakeUUID("GEOM")) {}

CGeometry::CGeometry(const CGeometry& other)
    : std::enable_shared_from_this<CGeometry>(), counter(other.counter), uuid(MakeUUID("GEOM"))
{
}

CGeometry::~CGeometry() = default;

bool CGeometry::UpdateExtents()
{
    Changed();
    Point min, max;
    return CalcExtents(min, max);
}
