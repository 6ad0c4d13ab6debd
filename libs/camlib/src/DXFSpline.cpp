// SPLINE: a rational B-spline sampled from its control points by its bend.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "camlib/DXFReader.h"

namespace {

struct SplineData {
    std::vector<double> knots, weights, controlX, controlY, fitX, fitY, fitZ;
    double startTangent[2] = {0.0, 0.0}, endTangent[2] = {0.0, 0.0};
    bool hasStartTangent = false, hasEndTangent = false;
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
        case 12: startTangent[0] = v; hasStartTangent = true; break;
        case 22: startTangent[1] = v; break;
        case 13: endTangent[0] = v; hasEndTangent = true; break;
        case 23: endTangent[1] = v; break;
        default: break;  // tolerances and the normal are not used
        }
    }
};

bool AllFiniteValues(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The distance of p from the chord a-b.
double DistanceFromChord(const Point& a, const Point& b, const Point& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Halving a piece no further than this: the parameter's own precision.
constexpr int kDeepestHalving = 48;
// Evaluations between two looks at the reader's cancel.
constexpr unsigned kEvaluationsPerPoll = 1u << 14;

// Samples a spline within a tolerance by its bend, not its parameter: a piece
// whose quarter, half and three-quarter points lie within the tolerance of
// its chord is that chord, any other is halved. The pieces start at the
// knots, where the curve's polynomial changes.
class BendSampler {
public:
    // `poll` is asked now and then with the points made so far; once it says
    // false they are counted only.
    BendSampler(const SplineData& data, double tolerance, std::function<bool(std::size_t)> poll)
        : data(data), tolerance(tolerance), poll(std::move(poll))
    {
    }

    std::size_t Counted() const { return counted; }
    bool Kept() const { return keep; }

    CPolyline Sample()
    {
        CPolyline curve;
        current = &curve;
        // The curve lives where a full set of degree + 1 basis functions does:
        // from the knot at the degree to the knot at the control count. A
        // clamped spline's knot range is just that; an unclamped one (a closed
        // spline written with uniform knots and its first control points
        // repeated) has spans before and after that are no part of it.
        const std::size_t degree = static_cast<std::size_t>(data.degree);
        const double first = data.knots[degree], last = data.knots[data.knots.size() - 1 - degree];
        std::vector<double> starts;
        for (double k : data.knots)
            if (k >= first && k < last && (starts.empty() || k > starts.back()))
                starts.push_back(k);
        starts.push_back(last);
        bool have = false;
        Point previous;
        double previousT = first;
        for (double t : starts) {
            Point p;
            if (!At(t, p))
                continue;
            if (!have) {
                Add(p, curve);
                have = true;
            } else {
                Refine(previousT, previous, t, p, 0, curve);
            }
            previous = p;
            previousT = t;
        }
        return curve;
    }

private:
    // The point at t; at the last knot, where the half-open basis vanishes,
    // the curve's end as it is approached.
    bool At(double t, Point& p)
    {
        if (++evaluations % kEvaluationsPerPoll == 0 && poll && !poll(counted) && keep) {
            keep = false;
            current->Clear();
        }
        if (EvaluateSpline(t, data.degree, data.knots, data.weights, data.controlX, data.controlY, p))
            return true;
        const double before = std::nextafter(t, -HUGE_VAL);
        return EvaluateSpline(before, data.degree, data.knots, data.weights, data.controlX, data.controlY, p);
    }

    // Appends the points after a up to and including b.
    void Refine(double ta, const Point& a, double tb, const Point& b, int depth, CPolyline& curve)
    {
        const double tm = 0.5 * (ta + tb);
        Point m;
        const bool haveMiddle = At(tm, m);
        // Past a cubic a piece may wave through its chord's quarter points: it is halved twice first.
        const int shallowest = data.degree > 3 ? 2 : 0;
        if (depth < kDeepestHalving && tm > ta && tm < tb && haveMiddle) {
            Point q1, q3;
            const bool straight = DistanceFromChord(a, b, m) <= tolerance &&
                                  (!At(0.5 * (ta + tm), q1) || DistanceFromChord(a, b, q1) <= tolerance) &&
                                  (!At(0.5 * (tm + tb), q3) || DistanceFromChord(a, b, q3) <= tolerance);
            if (!straight || depth < shallowest) {
                Refine(ta, a, tm, m, depth + 1, curve);
                Refine(tm, m, tb, b, depth + 1, curve);
                return;
            }
        }
        Add(b, curve);
    }

    void Add(const Point& p, CPolyline& curve)
    {
        ++counted;
        if (keep)
            curve.Add(p);
    }

    const SplineData& data;
    double tolerance;
    std::function<bool(std::size_t)> poll;
    unsigned evaluations = 0;
    std::size_t counted = 0;
    bool keep = true;
    CPolyline* current = nullptr;
};

}  // namespace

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
    int controls = static_cast<int>(data.controlX.size());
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
    // Some programs write a spline by its fit points alone: it is the curve
    // through them. A spline with control points is drawn by them; its fit
    // points only say how it was made. Such a curve is a cubic whatever
    // degree it names.
    if (haveData && controls == 0 && data.fitX.size() >= 2) {
        if (!AllFiniteValues(data.fitX) || !AllFiniteValues(data.fitY)) {
            AddError("Number out of range", line);
            return false;
        }
        const double* start = data.hasStartTangent ? data.startTangent : nullptr;
        const double* end = data.hasEndTangent ? data.endTangent : nullptr;
        if (!InterpolateFitPoints(data.fitX, data.fitY, start, end, data.degree, data.knots, data.controlX,
                                  data.controlY)) {
            AddError("Unsupported number of fit points", line);
            return false;
        }
        data.weights.clear();
        controls = static_cast<int>(data.controlX.size());
    }
    // What the sampling needs of the curve: a degree it can evaluate, one knot more
    // than control points plus degree, knots that do not decrease, finite numbers.
    if (!haveData || data.degree < 1 || data.degree > kMaxSplineDegree) {
        AddError("Unsupported spline degree", line);
        return false;
    }
    if (controls < data.degree + 1) {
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

    // Sampled by its bend within the chord tolerance, then the chords that
    // line up merged: a straight spline is its two ends however its control
    // points lie. A curve larger than the largest part keeps the angle steps
    // of an arc that large.
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < controls; ++i) {
        low[0] = std::min(low[0], data.controlX[i]);
        high[0] = std::max(high[0], data.controlX[i]);
        low[1] = std::min(low[1], data.controlY[i]);
        high[1] = std::max(high[1], data.controlY[i]);
    }
    const double radius = 0.5 * std::hypot(high[0] - low[0], high[1] - low[1]);
    const double largestArcStep = 1.0 - std::cos(3.14159265358979 / kMaxArcPoints);
    const double chord = std::max(tolerance, radius * largestArcStep);
    BendSampler sampler(data, chord / 2.0, [this, &list](std::size_t made) {
        Poll(list, true);
        return tally.Holds(made);
    });
    CPolyline curve = sampler.Sample();
    if (!sampler.Kept()) {
        // Past what this computer holds: counted for the refusal, not kept.
        tally.Take(sampler.Counted());
        return false;
    }
    curve.Simplify(chord / 2.0);
    const std::size_t knotCount = data.knots.size();
    bool clamped = knotCount <= static_cast<std::size_t>(data.degree) + 1;
    if (!clamped) {
        clamped = true;
        for (int i = 1; i < data.degree; ++i)
            if (data.knots[knotCount - i] != data.knots[knotCount - i - 1])
                clamped = false;
    }
    // A clamped spline ends on its last control point exactly.
    if (clamped && !curve.Empty())
        curve.Last() = Point(data.controlX.back(), data.controlY.back(), 0.0);
    if ((data.flags & 1) != 0 && !curve.Empty() && curve.First() != curve.Last())
        curve.Add(curve.First());
    // Sampled to half the chord and simplified by the other half: its chords
    // lie within the chord of it.
    target.Add(std::move(curve), chord);
    return true;
}
