/*
 * Supplies plain default answers for an output's calls, none of which stores anything, and breaks
 * an arc into straight moves that go out through Linear in order from start to end.
 */
#include "camlib/Output.h"

#include <algorithm>
#include <cmath>

#include "bv/ArcSweep.h"
#include "bv/Matrix.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"

bool COutput::ToolChange(std::shared_ptr<CTool> tool)
{
    tool.reset();
    return true;
}

bool COutput::Comment(const char*) { return false; }

void COutput::SetExtents(const Point&, const Point&) {}

bool COutput::SetStock(CoordFrame, std::shared_ptr<CStock>) { return true; }

bool COutput::Start() { return true; }

void COutput::ArcToLines(const Point& center, const Point& start, const Point& end, bool counterClockwise,
                         double tolerance)
{
    const double r = std::hypot(end.x - center.x, end.y - center.y);
    // acos((r - tolerance) / r) is half the angle of a chord that strays by the tolerance, so the
    // moves stay within it. With r 10 and tolerance 0.01 it gives 0.0447, and a quarter turn takes
    // 37 points.
    double step = r > tolerance ? std::acos((r - tolerance) / r) : 1.0;
    if (!(step > 0.0))
        step = 0.5;

    Point u = start - center;
    Point v = end - center;
    // With z dropped from both directions, the points all take the centre's z.
    u.z = 0.0;
    v.z = 0.0;
    if (u.Length() == 0.0 || v.Length() == 0.0)
        return;
    u = u / u.Length();
    v = v / v.Length();
    Point w = Point(0.0, 0.0, 1.0).Cross(u);

    const double sweep = ArcSweep(u.x, u.y, v.x, v.y, counterClockwise);

    // At least the start and the end, however short the sweep.
    const int n = std::max(2, static_cast<int>(std::fabs(std::ceil(sweep / step))) + 1);
    u = u * r;
    w = w * r;
    for (int i = 0; i < n; ++i) {
        const double theta = sweep * i / (n - 1);
        Linear(center + u * std::cos(theta) + w * std::sin(theta));
    }
}
