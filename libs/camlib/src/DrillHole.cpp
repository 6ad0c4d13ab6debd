#include "camlib/DrillHole.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camlib/Tool.h"

namespace {

// Holes are measured on meshes stored in floats: an axis this little off the
// vertical, relative to its length, is still vertical.
constexpr double kAxisSlack = 1e-4;

Point AxisOf(const DrillHole& hole)
{
    Point axis = hole.far - hole.mouth;
    if (axis.Length() < 1e-12)
        return Point(0, 0, -1);
    return axis * (1.0 / axis.Length());
}

// A unit vector square to the axis.
Point SquareTo(const Point& axis)
{
    const Point other = std::fabs(axis.z) < 0.9 ? Point(0, 0, 1) : Point(1, 0, 0);
    Point side = axis.Cross(other);
    return side * (1.0 / side.Length());
}

}  // namespace

bool DrillHole::OpensToTop() const
{
    const Point along = far - mouth;
    const double length = along.Length();
    const double offAxis = std::hypot(along.x, along.y);
    if (length <= 0)
        return true;  // a hole of no depth: only its mouth to go by
    return along.z < 0 && offAxis <= kAxisSlack * length;
}

bool UsableDrillHole(const DrillHole& hole)
{
    const auto finite = [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    return finite(hole.mouth) && finite(hole.far) && std::isfinite(hole.diameter) && hole.diameter > 0;
}

void MapDrillHole(DrillHole& hole, Point& drillPoint, const std::function<Point(const Point&)>& map)
{
    const Point axis = AxisOf(hole);
    const Point side = SquareTo(axis);
    const Point across = axis.Cross(side);
    const double radius = hole.diameter / 2;
    const Point mouth = map(hole.mouth);
    // Where the two ends go tells the new axis, even for a hole of no length.
    const Point tip = map(hole.mouth + axis);
    const double depth = (map(drillPoint) - mouth).Dot(tip - mouth) / std::max(1e-12, (tip - mouth).LengthSquared());
    // Under an uneven scale the round hole becomes an oval; its narrow width is what a drill must fit.
    hole.diameter = 2 * std::min((map(hole.mouth + side * radius) - mouth).Length(),
                                 (map(hole.mouth + across * radius) - mouth).Length());
    hole.far = map(hole.far);
    hole.mouth = mouth;
    Point direction = tip - mouth;
    if (hole.through && hole.far.z > hole.mouth.z) {
        // Turned over: the drill now enters the other end, and goes as deep below it.
        std::swap(hole.mouth, hole.far);
        direction = direction * -1.0;
    }
    drillPoint = hole.mouth + direction * depth;
}

double ToolWidthAtDepthMM(const CTool& tool, double depthMM)
{
    const double shank = std::max(tool.GetDiameterMM(), tool.GetShaftDiameterMM());
    const double taper = tool.GetTaperAngle();
    if (taper <= 0 || taper >= 90)
        return tool.GetDiameterMM();
    const double cone = tool.GetDiameterMM() + 2 * std::max(0.0, depthMM) * std::tan(taper * std::numbers::pi / 180.0);
    return std::min(shank, cone);
}
