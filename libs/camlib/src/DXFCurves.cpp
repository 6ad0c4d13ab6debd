#include <algorithm>
#include <cmath>

#include "camlib/DXFReader.h"

void AddBulgeArc(const Point& p1, const Point& p2, double bulge, double tolerance, CPolyline& polyline)
{
    if (bulge == 0.0)
        return;
    const double theta = 4.0 * std::atan(bulge);
    if (std::fabs(theta) < 0.00314159265359)
        return;
    const double chord = std::sqrt(p1.DistanceXYSquared(p2));
    // Coincident ends have no arc between them (the radius would be 0/0).
    if (!(chord > 1e-12))
        return;
    const double radius = std::fabs(0.5 * chord / std::sin(theta / 2.0));
    if (!(radius <= 10000.0))
        return;
    double h = std::sqrt(std::max(0.0, radius * radius - chord * chord / 4.0));
    if (theta < 0.0)
        h = -h;
    if (std::fabs(bulge) > 1.0)
        h = -h;
    const Point centre((p1.x + p2.x) / 2.0 - h * (p2.y - p1.y) / chord,
                       (p1.y + p2.y) / 2.0 + h * (p2.x - p1.x) / chord, 0.0);
    int n = 20;
    if (tolerance < radius)
        n = static_cast<int>(std::floor(std::fabs(theta) / std::acos(1.0 - tolerance / radius) + 0.5));
    const double dx = p1.x - centre.x, dy = p1.y - centre.y;
    for (int k = 0; k < n; ++k) {
        const double a = k * theta / (n + 1);
        const double c = std::cos(a), s = std::sin(a);
        polyline.Add(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c, p1.z);
    }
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

bool EvaluateSpline(double t, int degree, const std::vector<double>& knots, const std::vector<double>& weights,
                    const std::vector<double>& controlX, const std::vector<double>& controlY, Point& point)
{
    const int count = static_cast<int>(knots.size());
    // With knots that do not decrease, only the span holding t has a degree-0
    // basis of 1, and only the degree + 1 functions ending there can be non-zero.
    const int span = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), t) - knots.begin()) - 1;
    if (span < 0 || span > count - 2)
        return false;
    // window[r] holds the basis function span - degree + r of the current level.
    std::vector<double> window(static_cast<std::size_t>(degree) + 2, 0.0);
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
    double x = 0.0, y = 0.0, w = 0.0;
    const int controls = static_cast<int>(controlX.size());
    for (int r = 0; r <= degree; ++r) {
        const int j = span - degree + r;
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
