#include "bv/ContourTracer.h"

contour_tracer::contour_tracer(dimensioned_data_map<float>* map, double level) : map(map), level(level) {}

bool contour_tracer::IsInside(int x, int y) const
{
    const float* cell = map->GetCell(x, y);
    return cell && *cell > level;
}

// Bits of the four cells around node (x, y), whose true position is the
// corner at (x - 0.5, y + 0.5): 1 upper left, 2 upper right, 4 lower left,
// 8 lower right.
int contour_tracer::NodeCase(int x, int y) const
{
    return (IsInside(x - 1, y + 1) ? 1 : 0) | (IsInside(x, y + 1) ? 2 : 0) | (IsInside(x - 1, y) ? 4 : 0) |
           (IsInside(x, y) ? 8 : 0);
}

// The walk keeps the inside on its left. At a saddle (6 or 9) it stays in the
// loop it came in on.
void contour_tracer::StepDirection(int nodeCase)
{
    previousDirection = direction;
    switch (nodeCase) {
    case 1: case 5: case 13: direction = Up; break;
    case 4: case 12: case 14: direction = Left; break;
    case 2: case 3: case 7: direction = Right; break;
    case 8: case 10: case 11: direction = Down; break;
    case 6: direction = previousDirection == Up ? Left : Right; break;
    case 9: direction = previousDirection == Right ? Up : Down; break;
    default: direction = None; break;
    }
}

CPolyline2d contour_tracer::WalkLoop(int x, int y)
{
    const int width = map->GetWidth();
    const int height = map->GetHeight();
    x = x < 0 ? 0 : (x > width ? width : x);
    y = y < 0 ? 0 : (y > height ? height : y);
    const int startX = x;
    const int startY = y;

    // A direction left over from the previous loop could send a saddle start
    // up into the other loop, leaving the start cell unmarked for the scan to
    // find again and again. Starting afresh, the first step always marks it.
    direction = None;

    CPolyline2d loop;
    do {
        const int nodeCase = NodeCase(x, y);
        StepDirection(nodeCase);
        if (direction == None)
            break; // not on an outline; cannot happen from a valid start
        double wx = 0.0;
        double wy = 0.0;
        map->CellToWorld(x, y, wx, wy);
        loop.AddPoint(wx, wy);
        // Leaving a case-9 saddle upwards, the lower-right cell belongs to the
        // other loop through this node; marking it would hide that loop's
        // only start when it is a single cell.
        if (!(nodeCase == 9 && direction == Up) && x >= 0 && x < width && y >= 0 && y < height)
            visited.SetData(x, y, true);
        switch (direction) {
        case Up: ++y; break;
        case Left: --x; break;
        case Down: --y; break;
        case Right: ++x; break;
        }
    } while (x != startX || y != startY);
    return loop;
}

void contour_tracer::Trace()
{
    const int width = map->GetWidth();
    const int height = map->GetHeight();
    visited.Resize(width, height, false);

    int searchRow = height - 1;
    for (;;) {
        int startX = -1;
        int startY = -1;
        for (int y = searchRow; y >= 0 && startX < 0; --y) {
            for (int x = 0; x < width; ++x) {
                if (IsInside(x, y) && !visited.GetValue(x, y) && NodeCase(x, y) != 15) {
                    startX = x;
                    startY = y;
                    break;
                }
            }
        }
        if (startX < 0)
            return;
        searchRow = startY;

        CPolyline2d loop = WalkLoop(startX, startY);
        if (loop.Size() > 3) {
            loop.Simplify(0.001);
            loops.push_back(std::move(loop));
        }
    }
}
