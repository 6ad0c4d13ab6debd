/*
 * Gives each model its own UUID and wraps its edits so that watchers are told only of those that
 * report success.
 */
#include "brenvik/Geometry.h"

#include "brenvik/EventWatcher.h"
#include "bv/Point.h"
#include "camlib/Identifiers.h"

CGeometry::CGeometry() : uuid(MakeUUID("GEOM")) {}

// The copy keeps the change counter but takes a new UUID, so that comparing UUIDs tells it from
// its original.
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

namespace {

// An exception from the edit passes through before anybody is told.
bool NotifyIf(bool done)
{
    if (done)
        NotifyGeometryChanged();
    return done;
}

} // namespace

// Watchers run before this returns. Called from inside a watcher's handler, the edit is still made
// but its notification is dropped.
bool CGeometry::TranslateAndNotify(const Point& offset)
{
    return NotifyIf(Translate(offset));
}

bool CGeometry::RotateXAndNotify(const Point& centre, double degrees)
{
    return NotifyIf(RotateX(centre, degrees));
}

bool CGeometry::RotateYAndNotify(const Point& centre, double degrees)
{
    return NotifyIf(RotateY(centre, degrees));
}

bool CGeometry::RotateZAndNotify(const Point& centre, double degrees)
{
    return NotifyIf(RotateZ(centre, degrees));
}

bool CGeometry::ScaleAndNotify(double sx, double sy, double sz)
{
    return NotifyIf(Scale(sx, sy, sz));
}
