// SPLINE: a rational B-spline sampled from its control points.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "camlib/DXFReader.h"

namespace {

// An even sampling never has fewer segments than this, so that a spline
// whose probes all lie on a line still shows its ends' turn.
constexpr int kMinSplineSegments = 8;
// Probes along a spline of few control points, enough to see a cubic's bend.
constexpr int kMinSplineProbes = 64;

struct SplineData {
    std::vector<double> knots, weights, controlX, controlY, fitX, fitY, fitZ;
    int flags = 0, degree = 0, knotCount = 0, controlCount = 0, fitCount = 0;

    void Store(const DxfGroup& group)
    {
        const double v = group.value;
        switch (group.code) {
        case 70: flags = ParseDxfInt(group.text); break;
        case 71: degree = ParseDxfInt(group.text); break;
        case 72: knotCount = ParseDxfInt(group.text); break;
        case 73: controlCount = ParseDxfInt(group.text); break;
        case 74: fitCount = ParseDxfInt(group.text); break;
        case 10: controlX.push_back(v); break;
        case 20: controlY.push_back(v); break;
        case 11: fitX.push_back(v); break;
        case 21: fitY.push_back(v); break;
        case 31: fitZ.push_back(v); break;
        case 40: knots.push_back(v); break;
        case 41: weights.push_back(v); break;
        default: break;  // tolerances and the normal are not used
        }
    }
};

bool AllFiniteValues(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Segments that keep every chord of an even sampling within the tolerance of
// the curve. A chord spanning h of the parameter strays about h^2 |C''| / 8;
// the probes' second differences give |C''| at their own spacing.
int SplineSamplesFor(const CPolyline& probed, int probes, double tolerance)
{
    double bend = 0.0;
    for (int i = 1; i + 1 < probed.Size(); ++i) {
        const Point& a = probed.At(i - 1);
        const Point& b = probed.At(i);
        const Point& c = probed.At(i + 1);
        bend = std::max(bend, std::hypot(a.x - 2.0 * b.x + c.x, a.y - 2.0 * b.y + c.y));
    }
    const double needed = std::ceil(probes * std::sqrt(bend / (8.0 * tolerance)));
    if (!(needed < 1e9))
        return 1000000000;
    return std::max(static_cast<int>(needed), kMinSplineSegments);
}

}  // namespace

bool DXFReader::TakeSplineWork(int samples, int degree, int line)
{
    // One evaluation costs about (degree + 1)(degree + 2) / 2 steps of the recursion.
    const std::size_t cost =
        static_cast<std::size_t>(samples + 1) * static_cast<std::size_t>((degree + 1) * (degree + 2) / 2);
    if (cost <= splineWorkLeft) {
        splineWorkLeft -= cost;
        return true;
    }
    RefusePoints(line);
    return false;
}

bool DXFReader::ReadSpline(DxfGroupList& list, DxfLayer& target)
{
    if (list.empty())
        return false;
    SplineData data;
    bool haveData = false;
    while (true) {
        if (list.empty())
            return false;
        if (list.front().code == 0)
            break;
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        if (group.code == 8) {
            target.name = group.text;
        } else if (IsGroup(group, 100, "AcDbSpline")) {
            haveData = true;
            while (!list.empty() && list.front().code != 0) {
                data.Store(list.front());
                list.pop_front();
            }
        }
    }
    const int line = list.front().line;
    const int controls = static_cast<int>(data.controlX.size());
    if (data.controlX.size() != data.controlY.size()) {
        AddError("Number of X and Y values differ", line);
        return false;
    }
    if (data.fitCount != static_cast<int>(data.fitX.size()) || data.fitCount != static_cast<int>(data.fitY.size())) {
        AddError("Incorrect number of fit points", line);
        return false;
    }
    if (data.knotCount != static_cast<int>(data.knots.size())) {
        AddError("Incorrect number of knot points", line);
        return false;
    }
    if (data.controlCount != controls) {
        AddError("Incorrect number of control points", line);
        return false;
    }
    // What the sampling needs of the curve: a degree it can evaluate, one knot more
    // than control points plus degree, knots that do not decrease, finite numbers.
    if (!haveData || data.degree < 1 || data.degree > kMaxSplineDegree) {
        AddError("Unsupported spline degree", line);
        return false;
    }
    if (controls < data.degree + 1 || controls > kMaxSplineControlPoints) {
        AddError("Unsupported number of control points", line);
        return false;
    }
    if (static_cast<int>(data.knots.size()) != controls + data.degree + 1 ||
        !std::is_sorted(data.knots.begin(), data.knots.end())) {
        AddError("Incorrect knot sequence", line);
        return false;
    }
    if (static_cast<int>(data.weights.size()) != controls)
        data.weights.assign(static_cast<std::size_t>(controls), 1.0);
    if (!AllFiniteValues(data.knots) || !AllFiniteValues(data.weights) || !AllFiniteValues(data.controlX) ||
        !AllFiniteValues(data.controlY)) {
        AddError("Number out of range", line);
        return false;
    }

    // The curve is first probed along its parameter, and then sampled as
    // finely as its bend needs for the chord tolerance, as an arc is; a small
    // spline (a letter, a traced logo) thus takes tens of points, not hundreds.
    const int probes = std::max(kMinSplineProbes, 20 * controls);
    const int most = std::max(350, 20 * controls);
    if (pointsLeft < 2) {
        RefusePoints(line);
        return false;
    }
    if (!TakeSplineWork(probes, data.degree, line))
        return false;
    const double t0 = data.knots.front(), t1 = data.knots.back();
    const auto sample = [&](int count) {
        CPolyline curve;
        curve.Reserve(count + 1);
        for (int k = 0; k <= count; ++k) {
            const double t = t0 + (t1 - t0) * k / count;
            Point p;
            // A parameter where every basis function vanishes has no point.
            if (EvaluateSpline(t, data.degree, data.knots, data.weights, data.controlX, data.controlY, p))
                curve.Add(p);
        }
        return curve;
    };
    CPolyline curve = sample(probes);
    // Never more finely than the fixed count a spline of this many control points had.
    const int samples = std::min(most, SplineSamplesFor(curve, probes, tolerance));
    // More samples than the drawing has points left: the entity would be
    // left out, so it is not made.
    if (static_cast<std::size_t>(samples) + 1 > pointsLeft) {
        RefusePoints(line);
        return false;
    }
    if (samples != probes) {
        if (!TakeSplineWork(samples, data.degree, line))
            return false;
        curve = sample(samples);
    }
    const std::size_t knotCount = data.knots.size();
    bool clamped = knotCount <= static_cast<std::size_t>(data.degree) + 1;
    if (!clamped) {
        clamped = true;
        for (int i = 1; i < data.degree; ++i)
            if (data.knots[knotCount - i] != data.knots[knotCount - i - 1])
                clamped = false;
    }
    if (clamped && !curve.Empty()) {
        const Point end(data.controlX.back(), data.controlY.back(), 0.0);
        // The basis vanishes at the last knot, so the end sample may be missing.
        if (curve.Size() == samples + 1)
            curve.Last() = end;
        else
            curve.Add(end);
    }
    if ((data.flags & 1) != 0 && !curve.Empty() && curve.First() != curve.Last())
        curve.Add(curve.First());
    target.polylines.push_back(std::move(curve));
    return true;
}
