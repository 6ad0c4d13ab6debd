#include <algorithm>
#include <cmath>

#include "camlib/DXFReader.h"

namespace {

constexpr double kCurveTwoPi = 6.283185307179586;

}  // namespace

int ArcSteps(double radius, double sweep, double tolerance)
{
    radius = std::fabs(radius);
    sweep = std::fabs(sweep);
    const double turns = sweep / kCurveTwoPi;
    double steps = turns * kMinArcStepsPerTurn;
    if (tolerance > 0.0 && tolerance < 2.0 * radius) {
        // A chord over the angle a lies r (1 - cos(a / 2)) from its arc at
        // most; the widest angle for the tolerance, without the cancellation
        // of 1 - cos near 0.
        const double widest = 4.0 * std::asin(std::sqrt(tolerance / (2.0 * radius)));
        steps = std::max(steps, sweep / widest);
    }
    steps = std::min(steps, turns * DXFReader::kMaxArcPoints);
    if (!(steps >= 1.0))
        return 1;
    return static_cast<int>(std::ceil(steps));
}

double ArcChordStray(double radius, double sweep, int steps)
{
    if (steps < 1)
        return 0.0;
    // r (1 - cos(a / 2)) without the cancellation of 1 - cos near 0.
    const double quarter = std::sin(std::fabs(sweep) / steps / 4.0);
    return 2.0 * std::fabs(radius) * quarter * quarter;
}

double DxfSweep(double start, double end, double turn)
{
    // Ends this close are taken as meant: files write angles to some twelve
    // digits (2 pi as 6.28318530718).
    const double slack = turn * 1e-11;
    const double difference = end - start;
    if (std::fabs(difference) <= slack)
        return 0.0;
    double sweep = std::fmod(difference, turn);
    if (sweep < 0.0)
        sweep += turn;
    if (sweep <= slack || turn - sweep <= slack)
        return turn;
    return sweep;
}

bool ReadDxfPlane(const DxfGroupList& groups, DxfPlane& plane)
{
    Point normal(0, 0, 1);
    GetGroupDouble(groups, 210, normal.x);
    GetGroupDouble(groups, 220, normal.y);
    GetGroupDouble(groups, 230, normal.z);
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
        return false;
    // The usual directions exactly, without the rounding of a normalisation.
    if (normal.x == 0.0 && normal.y == 0.0 && std::fabs(normal.z) == 1.0) {
        plane.normal = normal;
        plane.ax = Point(normal.z, 0, 0);
        plane.ay = Point(0, 1, 0);
        return true;
    }
    const double length = normal.Length();
    if (!(length > 1e-12) || !std::isfinite(length))
        return false;
    plane.normal = normal / length;
    ArbitraryAxes(plane.normal, plane.ax, plane.ay);
    return true;
}

double AddBulgeArc(const Point& p1, const Point& p2, double bulge, double tolerance, CPolyline& polyline)
{
    if (bulge == 0.0 || !std::isfinite(bulge))
        return 0.0;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    // Coincident ends have no arc between them.
    if (!(chord > 0.0))
        return 0.0;
    // The centre lies off the chord's middle, to the left of p1 -> p2 by
    // c (1 - b^2) / (4 b), which is (c / 2) cot(sweep / 2).
    const double sweep = 4.0 * std::atan(bulge);
    const double off = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = 0.5 * (p1.x + p2.x) - off * dy, cy = 0.5 * (p1.y + p2.y) + off * dx;
    const double radius = std::hypot(p1.x - cx, p1.y - cy);
    const int steps = ArcSteps(radius, sweep, tolerance);
    const double rx = p1.x - cx, ry = p1.y - cy;
    for (int k = 1; k < steps; ++k) {
        const double a = sweep * k / steps;
        const double c = std::cos(a), s = std::sin(a);
        polyline.Add(cx + rx * c - ry * s, cy + rx * s + ry * c, p1.z);
    }
    return ArcChordStray(radius, sweep, steps);
}

void ArbitraryAxes(const Point& normal, Point& ax, Point& ay)
{
    const double limit = 1.0 / 64.0;
    if (std::fabs(normal.x) < limit && std::fabs(normal.y) < limit)
        ax = Point(0, 1, 0).Cross(normal);
    else
        ax = Point(0, 0, 1).Cross(normal);
    ax.Normalize();
    ay = normal.Cross(ax);
    ay.Normalize();
}

namespace {

// One factor of the recursion: 0 when its numerator or denominator is 0.
double Ratio(double numerator, double denominator)
{
    if (numerator == 0.0 || denominator == 0.0)
        return 0.0;
    return numerator / denominator;
}

}  // namespace

std::vector<double> SplineBasis(double t, int degree, const std::vector<double>& knots)
{
    const int count = static_cast<int>(knots.size());
    std::vector<double> basis(knots.size(), 0.0);
    if (degree <= 0) {
        for (int i = 0; i + 1 < count; ++i)
            if (knots[i] <= t && t < knots[i + 1])
                basis[i] = 1.0;
        return basis;
    }
    const std::vector<double> lower = SplineBasis(t, degree - 1, knots);
    for (int i = 0; i <= count - degree - 2; ++i) {
        const double a = Ratio(t - knots[i], knots[i + degree] - knots[i]);
        const double b = Ratio(knots[i + degree + 1] - t, knots[i + degree + 1] - knots[i + 1]);
        basis[i] = a * lower[i] + b * lower[i + 1];
    }
    return basis;
}

int SplineBasisWindow(double t, int degree, const std::vector<double>& knots, std::vector<double>& window)
{
    const int count = static_cast<int>(knots.size());
    // With knots that do not decrease, only the span holding t has a degree-0
    // basis of 1, and only the degree + 1 functions ending there can be non-zero.
    const int span = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), t) - knots.begin()) - 1;
    if (span < 0 || span > count - 2)
        return -degree - 1;
    // window[r] holds the basis function span - degree + r of the current level.
    window.assign(static_cast<std::size_t>(degree) + 2, 0.0);
    window[static_cast<std::size_t>(degree)] = 1.0;
    for (int level = 1; level <= degree; ++level) {
        for (int r = degree - level; r <= degree; ++r) {
            const int i = span - degree + r;
            double value = 0.0;
            if (i >= 0 && i <= count - level - 2) {
                const double a = Ratio(t - knots[i], knots[i + level] - knots[i]);
                const double b = Ratio(knots[i + level + 1] - t, knots[i + level + 1] - knots[i + 1]);
                value = a * window[r] + b * window[r + 1];
            }
            window[r] = value;
        }
    }
    window.resize(static_cast<std::size_t>(degree) + 1);
    return span - degree;
}

bool EvaluateSpline(double t, int degree, const std::vector<double>& knots, const std::vector<double>& weights,
                    const std::vector<double>& controlX, const std::vector<double>& controlY, Point& point)
{
    std::vector<double> window;
    const int firstIndex = SplineBasisWindow(t, degree, knots, window);
    if (firstIndex < -degree)
        return false;
    double x = 0.0, y = 0.0, w = 0.0;
    const int controls = static_cast<int>(controlX.size());
    for (int r = 0; r <= degree; ++r) {
        const int j = firstIndex + r;
        if (j < 0 || j >= controls)
            continue;
        const double weight = weights[j] * window[r];
        x += weight * controlX[j];
        y += weight * controlY[j];
        w += weight;
    }
    if (w == 0.0 || !std::isfinite(x / w) || !std::isfinite(y / w))
        return false;
    point = Point(x / w, y / w, 0.0);
    return true;
}
