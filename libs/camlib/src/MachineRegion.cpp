/*
 * Keeps a region as boundary and island outlines and tests points by their summed winding numbers.
 * The constructor turns boundaries counter-clockwise and islands clockwise, and IsInside relies on
 * those directions.
 */
#include "camlib/MachineRegion.h"

#include <utility>

namespace MachineRegion {

Polylines::Polylines(std::vector<CPolylinef> boundaryList, std::vector<CPolylinef> islandList)
    : boundaries(std::move(boundaryList)), islands(std::move(islandList))
{
    // A degenerate boundary is reversed too: only a counter-clockwise one may count.
    for (CPolylinef& b : boundaries)
        if (b.Orientation() != 1)
            b.Reverse();
    for (CPolylinef& i : islands)
        if (i.Orientation() == 1)
            i.Reverse();
}

Polylines::Polylines(std::vector<CPolylinef> boundaryList) : Polylines(std::move(boundaryList), {}) {}

void Polylines::Clear()
{
    boundaries.clear();
    islands.clear();
}

bool Polylines::IsInside(const Point& p) const
{
    const Pointf q(p);
    int sum = 0;
    for (const CPolylinef& b : boundaries)
        sum += b.WindingNumber(q);
    for (const CPolylinef& i : islands)
        sum += i.WindingNumber(q);
    // A point in one boundary and one island sums to 1 - 1 = 0 and is outside; where two
    // boundaries overlap, one island leaves 2 - 1 = 1, still inside.
    return sum > 0;
}

// Moving keeps each outline's direction, so nothing needs reversing again.
void Polylines::Translate(const Point& offset)
{
    const Pointf d(offset);
    for (CPolylinef& b : boundaries)
        b.Translate(d);
    for (CPolylinef& i : islands)
        i.Translate(d);
}

BoundingBox Polylines::GetBoundingBox() const
{
    BoundingBox box;
    for (const CPolylinef& b : boundaries)
        box.Extend(b.GetBoundingBox());
    for (const CPolylinef& i : islands)
        box.Extend(i.GetBoundingBox());
    return box;
}

}  // namespace MachineRegion
