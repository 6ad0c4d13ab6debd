#include "camlib/RampEntry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 3.14159 / 180.0;
constexpr double kMinAngle = 0.25;
constexpr double kNoRampAngle = 90.0;
constexpr double kSimplify = 0.001;
constexpr double kMinPathLength = 1e-9;  // XY length below which a path gives no ramp
constexpr double kHelixChord = 0.075;

// NaN is raised as well, so that no loop below sees it.
double UsableAngle(double angle) { return angle >= kMinAngle ? angle : kMinAngle; }

CPolyline Raised(CPolyline polyline, double z)
{
    polyline.ClampMinZ(z);
    return polyline;
}

CPolyline CutAt(CPolyline polyline, double length)
{
    polyline.CutAtLength(length);
    return polyline;
}

CPolyline Reversed(CPolyline polyline)
{
    polyline.Reverse();
    return polyline;
}

// count whole copies of the path, every odd one reversed when alternating, then one
// more (reversed when count is odd and alternating) cut at the remainder.
CPolyline Copies(const CPolyline& path, int count, double remainder, bool alternate)
{
    CPolyline out;
    for (int i = 0; i < count; ++i)
        out.Append(alternate && i % 2 == 1 ? Reversed(path) : path);
    out.Append(CutAt(alternate && count % 2 == 1 ? Reversed(path) : path, remainder));
    return out;
}

// Whole copies of a path of XY length len that a walk of the given length needs, or
// -1 when the copies would hold more than the allowed number of points.
int CopyCount(double walk, double len, int pointsPerCopy, double copiesPerWalk = 1.0)
{
    const double count = std::floor(walk / len);
    if (!((count + 1.0) * copiesPerWalk * pointsPerCopy <= RampEntry::kMaxRampPoints))
        return -1;
    return static_cast<int>(count);
}

// Heights along the ramp from its first point: height(s) for the running XY
// distance s, and never below the target.
template <typename Height>
void SetHeights(CPolyline& ramp, double target, Height height)
{
    double s = 0.0;
    for (int i = 0; i < ramp.Size(); ++i) {
        if (i > 0)
            s += ramp.At(i - 1).DistanceXY(ramp.At(i));
        Point& p = ramp.At(i);
        p.z = std::max(target, p.z);
        p.z = std::max(p.z, height(s));
    }
}

}  // namespace

RampEntry::RampEntry(const CPolyline& path) : path(path) {}

bool RampEntry::Compute(double top, double target)
{
    rest.Clear();
    ramp.Clear();
    if (path.Size() < 2)
        return false;
    angle = UsableAngle(angle);
    const double len = path.LengthXY();
    // A path without XY length cannot hold a ramp of any length: plunge instead.
    if (angle >= kNoRampAngle || !(len > kMinPathLength)) {
        rest = Raised(path, target);
        return true;
    }

    double depth = std::fabs(target - top);
    const double slope = std::tan(angle * kDegreesToRadians);
    const bool closed = path.IsClosed();
    if (!closed && backAndForth)
        depth /= 2.0;
    const double rampLength = depth / slope;

    if (!closed) {
        if (len > rampLength) {
            ramp = CutAt(path, rampLength);
        } else {
            const int n = CopyCount(rampLength, len, path.Size(), backAndForth ? 2.0 : 1.0);
            if (n < 0) {
                rest = Raised(path, target);
                return true;
            }
            ramp = Copies(path, n, rampLength - n * len, true);
        }
        if (backAndForth) {
            CPolyline back = Reversed(ramp);
            ramp.RemoveLast();
            ramp.Append(back);
        }
        SetHeights(ramp, target, [&](double s) { return target + s * slope; });
        ramp.Reverse();
    } else if (backAndForth) {
        const double legCount = std::max(1.0, std::floor(rampLength / legLength));
        if (!(legCount <= kMaxRampPoints)) {
            rest = Raised(path, target);
            return true;
        }
        int legs = static_cast<int>(legCount);
        legs += legs % 2;  // an even number of legs ends where the ramp started
        const double leg = rampLength / legs;
        CPolyline out;
        if (len > leg) {
            out = CutAt(path, leg);
        } else {
            const int k = CopyCount(leg, len, path.Size(), legs);
            if (k < 0) {
                rest = Raised(path, target);
                return true;
            }
            out = Copies(path, k, leg - k * len, false);
        }
        if (!(static_cast<double>(legs) * out.Size() <= kMaxRampPoints)) {
            rest = Raised(path, target);
            return true;
        }
        const CPolyline back = Reversed(out);
        for (int i = 0; i < legs; ++i)
            ramp.Append(i % 2 == 0 ? out : back);
    } else {
        double remainder = rampLength;
        if (len > rampLength) {
            ramp = CutAt(path, rampLength);
        } else {
            const int k = CopyCount(rampLength, len, path.Size());
            if (k < 0) {
                rest = Raised(path, target);
                return true;
            }
            remainder = rampLength - k * len;
            ramp = Copies(path, k, remainder, false);
        }
        path = RotateClosedPolyline(path, remainder);
    }
    if (closed)
        SetHeights(ramp, target, [&](double s) { return top - s * slope; });

    rest = Raised(path, target);
    ramp.Simplify(kSimplify);
    rest.Simplify(kSimplify);
    return true;
}

CPolyline RotateClosedPolyline(const CPolyline& polyline, double distance)
{
    if (polyline.Size() < 2)
        return polyline;
    double walked = 0.0;
    for (int i = 1; i < polyline.Size(); ++i) {
        const Point& a = polyline.At(i - 1);
        const Point& b = polyline.At(i);
        const double segment = a.DistanceXY(b);
        if (walked + segment > distance) {
            const Point start = a + (b - a) * ((distance - walked) / segment);
            CPolyline out = polyline;
            out.Insert(i, start);
            int first = i;
            if (out.Last() == out.First()) {
                out.RemoveLast();
                first = std::min(first, out.Size() - 1);
            }
            out.SetStart(first);
            out.Add(start);
            return out;
        }
        walked += segment;
    }
    return polyline;
}

void MakeHelix(CPolyline& helix, const Point& centre, double top, double diameter, double angle, bool ccw)
{
    helix.Clear();
    angle = UsableAngle(angle);
    const double r = diameter / 2.0;
    const bool finite = std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z) &&
                        std::isfinite(top) && std::isfinite(r) && std::isfinite(angle);
    // Below this radius the turn step acos((r - chord) / r) leaves its domain.
    if (!finite || !(top - centre.z > 0.0) || !(r > kHelixChord / 2.0))
        return;
    const double rise = std::tan(angle * kDegreesToRadians);
    if (!(rise > 0.0))
        return;  // past 90 degrees the helix would never climb back to the top
    double step = -std::acos((r - kHelixChord) / r);
    if (!ccw)
        step = -step;
    // Every step after the first climbs rise times the chord sqrt(2 r chord).
    const double perStep = rise * std::sqrt(2.0 * r * kHelixChord);
    if (!((top - centre.z) / perStep + 2.0 <= kMaxHelixPoints))
        return;

    helix.Add(centre);
    double theta = 0.0;
    while (top > helix.Last().z) {
        const Point last = helix.Last();
        Point next(centre.x + r * std::cos(theta), centre.y + r * std::sin(theta), 0.0);
        next.z = last.z + rise * last.DistanceXY(next);
        helix.Add(next);
        theta += step;
    }
    helix.Reverse();
}
