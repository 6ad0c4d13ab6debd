#include "view/HatchedRegion.h"

#include <cmath>

#include "bv/Matrix.h"
#include "bv/spans"

namespace {
constexpr double kHatchPi = 3.14159265358979323846;
// A region this many spacings tall is not hatched: the lines would not be
// told apart on screen, and the count must stay bounded.
constexpr double kMaxHatchLines = 1e6;
} // namespace

void AddHatchedRegion(const CPolylinef& outline, double s, std::vector<CPolylinef>& list)
{
    if (outline.Empty())
        return;
    CPolylinef closed = outline;
    closed.Close();
    list.push_back(closed);
    if (!(s > 0.0))
        return;

    CoordFrame frame;
    frame.SetRotation(Point(0.0, 0.0, 1.0), kHatchPi / 4.0);
    std::vector<CPolyline> rotated(1);
    for (const Pointf& p : outline.points)
        rotated[0].Add(frame.Transform(Point(p)));
    const polygon_spans spans(rotated);

    BoundingBox box;
    for (const Point& p : rotated[0].points)
        box.Extend(p);
    const double z0 = rotated[0].points.front().z;
    if ((box.max.y - box.min.y) / s > kMaxHatchLines)
        return;
    for (double y = s * std::ceil(box.min.y / s); y < box.max.y; y += s)
        for (const polygon_span& span : spans.GetSpans(y))
            list.emplace_back(Pointf(frame.InverseTransform(Point(span.start, y, z0))),
                              Pointf(frame.InverseTransform(Point(span.end, y, z0))));
}
