#include "bv/ContourTracer.h"

#include <algorithm>

#include "bv/CoverageRows.h"

contour_tracer::contour_tracer(dimensioned_data_map<float>* map, double level) : map(map), level(level) {}

contour_tracer::contour_tracer(const coverage_rows* rows) : rows(rows), level(0.0) {}

int contour_tracer::Width() const
{
    return rows ? rows->GetWidth() : map->GetWidth();
}

int contour_tracer::Height() const
{
    return rows ? rows->GetHeight() : map->GetHeight();
}

bool contour_tracer::IsInside(int x, int y) const
{
    if (rows)
        return rows->IsInside(x, y);
    const float* cell = map->GetCell(x, y);
    return cell && *cell > level;
}

bool contour_tracer::IsStart(int x, int y) const
{
    return IsInside(x, y) && !visited.GetValue(x, y) && NodeCase(x, y) != 15;
}

// The leftmost unvisited inside cell of row y on an outline, or -1.
int contour_tracer::FindStartInRow(int y) const
{
    const int width = Width();
    if (!rows) {
        for (int x = 0; x < width; ++x)
            if (IsStart(x, y))
                return x;
        return -1;
    }
    // Within a run only its first cell and the cells under or right of a gap
    // in the row above can be on an outline (node case other than 15).
    static const std::vector<coverage_rows::run> kNone;
    const std::vector<coverage_rows::run>& above = y + 1 < Height() ? rows->Runs(y + 1) : kNone;
    for (const coverage_rows::run& r : rows->Runs(y)) {
        if (!visited.GetValue(r.first, y))
            return r.first;
        int x = r.first + 1;
        auto a = std::lower_bound(above.begin(), above.end(), x,
                                  [](const coverage_rows::run& s, int v) { return s.second < v; });
        for (; x <= r.second; ++a) {
            // Candidates run up to the first cell whose left and upper
            // neighbours are all inside: one past the next run above begins.
            const int blockedFrom = a == above.end() ? r.second + 1 : std::max(a->first + 1, x);
            for (const int end = std::min(blockedFrom - 1, r.second); x <= end; ++x)
                if (!visited.GetValue(x, y))
                    return x;
            if (a == above.end())
                break;
            x = std::max(x, a->second + 1);
        }
    }
    return -1;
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
    const int width = Width();
    const int height = Height();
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
        if (rows)
            rows->CellToWorld(x, y, wx, wy);
        else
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

bool contour_tracer::Trace(const std::function<bool()>& cancelled)
{
    const auto stop = [&] { return cancelled && cancelled(); };
    visited.Resize(Width(), Height(), false);

    int searchRow = Height() - 1;
    for (;;) {
        int startX = -1;
        int startY = -1;
        for (int y = searchRow; y >= 0 && startX < 0; --y) {
            if (stop())
                return false;
            startX = FindStartInRow(y);
            startY = y;
        }
        if (startX < 0)
            return true;
        searchRow = startY;

        CPolyline2d loop = WalkLoop(startX, startY);
        if (loop.Size() > 3) {
            loop.Simplify(0.001);
            loops.push_back(std::move(loop));
        }
    }
}
